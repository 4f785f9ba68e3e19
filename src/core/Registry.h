// A registry of shared content by name. The first object filed under a name stays; later adds
// under that name change nothing. Registries that name their objects store the key as the
// object's own name when it is filed.
#pragma once

#include "core/Object.h"

#include <map>
#include <string>

template <class T, bool NamesObjects = false>
class Registry {
public:
    // False (and nothing changes) when the name is taken or the object is null.
    bool add(const std::string& key, T* object)
    {
        if (!object || entries.count(key))
            return false;
        if constexpr (NamesObjects)
            object->name = key;
        entries.emplace(key, Ref<T>(object));
        return true;
    }
    T* find(const std::string& key) const
    {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : it->second.get();
    }
    bool remove(const std::string& key) { return entries.erase(key) > 0; }
    void clear() { entries.clear(); }
    size_t size() const { return entries.size(); }
    // Calls f(name, object) for every entry, in name order.
    template <class F>
    void forEach(F f) const
    {
        for (const auto& entry : entries)
            f(entry.first, entry.second.get());
    }

private:
    std::map<std::string, Ref<T>> entries;
};
