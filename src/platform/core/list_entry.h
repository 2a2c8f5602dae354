#pragma once
// Entry `index` of a list a data file filled (models by material, weapons by
// kind), or nothing when the list is shorter or the index negative: a scene
// may list fewer entries than the game has kinds.
#include <cstddef>
#include <vector>

namespace korvalin {

template <class T>
const T* entry(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace korvalin
