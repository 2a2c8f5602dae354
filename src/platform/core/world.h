#pragma once
// The set of live objects: creation, lookup by name, path and tag, and
// destruction deferred to the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"

namespace korvalin {

// What the engine does when objects go away or are switched off.
class WorldListener {
public:
    virtual ~WorldListener() = default;
    virtual void on_deactivated(GameObject& object) = 0;  // object left the active hierarchy
    virtual void on_destroying(GameObject& object) = 0;   // before its components are freed
};

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    void set_listener(WorldListener* listener) { listener_ = listener; }

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Inline: every reference and parent link goes through it, many times a frame.
    GameObject* get(ObjectId id) const {
        if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object.get() : nullptr;
    }

    // The first active object with this name (or path "Root/Child").
    GameObject* find(std::string_view name_or_path) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    // Active or not: for tools and tests.
    GameObject* find_any(std::string_view name_or_path) const;

    // Marks an object and its subtree for destruction at the end of the frame.
    void destroy(GameObject& object);
    // Destroys everything marked (the engine calls it once per frame).
    void flush_destroyed();

    // Every object, in creation order (parents before their children).
    template <class Fn>
    void for_each(Fn&& fn) const {
        for (std::size_t i = 0; i < order_.size(); ++i)
            if (GameObject* o = get(order_[i])) fn(*o);
    }
    std::vector<GameObject*> roots() const;
    std::size_t size() const { return live_; }

    // Which ids the next objects get: how many slots there are, and the free
    // ones with their generations, the next one taken last. A replay's world
    // starts from its recording's, so the level's objects get the same ids
    // (the physics layer's order of bodies and contacts follows them).
    struct IdAllocation {
        std::uint32_t slots = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> free;  // index, generation
    };
    IdAllocation id_allocation() const;
    // On a world without objects only; throws std::logic_error otherwise, and
    // std::invalid_argument for a free index outside the slots or listed twice.
    void restore_id_allocation(const IdAllocation& allocation);

    void notify_deactivated(GameObject& object);
    // Counts the objects that became active in the hierarchy, ever: a change
    // tells the engine that a waiting Start may be due.
    std::uint64_t activations() const { return activations_; }

private:
    friend class GameObject;  // keeps the name index up to date on renames

    // Hashes std::string and std::string_view alike, so a lookup by name
    // builds no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    struct Slot {
        std::uint32_t generation = 0;
        std::unique_ptr<GameObject> object;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<ObjectId> order_;
    std::vector<ObjectId> pending_;
    std::size_t live_ = 0;
    WorldListener* listener_ = nullptr;
    // Lookup by name: the live objects of each name. Lookups by name run
    // every frame in battle, so they must not scan every object.
    std::unordered_map<std::string, std::vector<ObjectId>, NameHash, std::equal_to<>> by_name_;
    std::vector<std::uint64_t> created_;  // per slot: creation stamp, for "first in creation order"
    std::uint64_t next_stamp_ = 0;
    // Destroyed objects still listed in order_: the list is compacted once
    // they are as many as the live ones, not after every frame that
    // destroyed a projectile (the walks over it skip them meanwhile).
    std::size_t dead_in_order_ = 0;
    std::uint64_t activations_ = 0;

    void index_name(const GameObject& object);
    void unindex_name(const GameObject& object);

    void destroy_now(ObjectId id);
    GameObject* find_impl(std::string_view name_or_path, bool active_only) const;
};

}  // namespace korvalin
