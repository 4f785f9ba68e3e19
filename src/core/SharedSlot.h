// One object shared process-wide by counted holders: the first acquire makes it, each holder
// hands its handle back through release, and the last release empties the slot and retires the
// object (a GL object is deleted then, while its context still lives). The object's own
// reference count cannot tell when the holders are gone: others may keep a handle past them
// (the device its last bound buffer, a material a texture view over it).
#pragma once

#include "core/Object.h"

#include <cstdint>

template <class T>
class SharedSlot {
public:
    // The shared object, made by make() when the slot is empty; null when make() fails.
    template <class Make>
    Ref<T> acquire(Make make)
    {
        if (object) {
            ++holders;
            return Ref<T>(object);
        }
        Ref<T> made = make();
        if (!made)
            return nullptr;
        object = made.get();
        holders = 1;
        return made;
    }
    // Drops handle; when it was the last holder's, empties the slot and calls retire(object).
    template <class Retire>
    void release(Ref<T>& handle, Retire retire)
    {
        if (handle && handle.get() == object && --holders == 0) {
            retire(*object);
            object = nullptr;
        }
        handle.reset();
    }

    T* get() const { return object; }
    int32_t holderCount() const { return holders; }

private:
    T* object = nullptr;
    int32_t holders = 0;
};
