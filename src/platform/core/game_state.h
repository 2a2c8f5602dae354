#pragma once
// Values that belong to one game rather than to a scene or a component: one
// of each type, made on first use and kept until the engine ends, so they
// outlive scene loads. Several engines in one process (the scenario runner's
// instances, a two-player test, a bench fleet) each have their own.
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace korvalin {

class GameState {
public:
    // The game's `T`, value-initialised on first use.
    template <class T>
    T& get() {
        auto& slot = slots_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Held<T>>();
        return static_cast<Held<T>&>(*slot).value;
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Held final : Slot {
        T value{};
    };
    std::unordered_map<std::type_index, std::unique_ptr<Slot>> slots_;
};

}  // namespace korvalin
