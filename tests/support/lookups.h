#pragma once
// The fixtures' lookups by path: an object, or a component on it, that fails
// the test with a clear message (the path, and the scene it was looked for
// in) instead of crashing it.
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"

namespace korvalin::test {

inline GameObject& find_object(Engine& engine, const std::string& path) {
    GameObject* o = engine.world().find_any(path);
    if (!o) {
        const std::string& scene = engine.scenes().active_name();
        throw std::runtime_error("no object " + path + (scene.empty() ? "" : " in " + scene));
    }
    return *o;
}

template <class T>
T& find_component(Engine& engine, const std::string& path) {
    T* c = find_object(engine, path).get<T>();
    if (!c) throw std::runtime_error(path + " has no " + std::string(T::kTypeName));
    return *c;
}

}  // namespace korvalin::test
