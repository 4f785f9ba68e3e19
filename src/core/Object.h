// The root of the engine's classes and the counting handle that keeps them alive.
// An object lives only through handles: taking one increments refCount, dropping one decrements
// it, and at 0 or less the object deletes itself. Counts are plain integers: everything that
// holds a handle lives on the main thread.
#pragma once

#include <cstdint>
#include <utility>

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void acquire() { ++refCount; }
    void release()
    {
        if (--refCount <= 0)
            delete this;
    }
    int32_t getRefCount() const { return refCount; }

private:
    int32_t refCount = 0;
};

// A counting handle. Assignment releases the old target before it takes the new one; a null
// handle counts nothing.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : target(object) { if (target) target->Object::acquire(); }
    Ref(const Ref& other) : Ref(other.target) {}
    Ref(Ref&& other) noexcept : target(other.target) { other.target = nullptr; }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& other) { return assign(other.target); }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            target = other.target;
            other.target = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* object) { return assign(object); }
    Ref& operator=(std::nullptr_t) { reset(); return *this; }

    void reset()
    {
        T* old = target;
        target = nullptr;
        // Object's count, named in full: a class may have a release() of its own (a voxel scape
        // drops its GL objects by that name), which would hide it and leave the count standing.
        if (old)
            old->Object::release();
    }

    T* get() const { return target; }
    T* operator->() const { return target; }
    T& operator*() const { return *target; }
    explicit operator bool() const { return target != nullptr; }
    bool operator==(const Ref& other) const { return target == other.target; }
    bool operator!=(const Ref& other) const { return target != other.target; }
    bool operator==(const T* other) const { return target == other; }
    bool operator!=(const T* other) const { return target != other; }

private:
    Ref& assign(T* object)
    {
        // Take the new one first: assigning a handle to the object it already holds (or to one
        // only it keeps alive) must not free it on the way.
        if (object)
            object->Object::acquire();
        reset();
        target = object;
        return *this;
    }

    T* target = nullptr;
};
