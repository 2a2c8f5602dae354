#pragma once
// A scene object: name, one tag, active flag, transform (local position with
// depth z, rotation about z in degrees, scale), parent, children, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace korvalin {

class Component;
class World;

struct Transform {
    Vec3 position;       // local, relative to the parent
    float rotation = 0;  // local, degrees about z
    Vec3 scale{1, 1, 1};
};

// An object's transform composed with all its parents'.
struct WorldPose {
    Vec3 position;
    float rotation = 0;  // degrees about z
    Vec3 scale{1, 1, 1};
};

class GameObject {
public:
    GameObject(World& world, ObjectId id, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectId id() const { return id_; }
    ObjectRef ref() { return ObjectRef(world_, id_); }
    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    // Renaming keeps the world's lookup by name up to date.
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    bool active_self() const { return active_; }
    bool active_in_hierarchy() const { return hierarchy_active_; }
    // Deactivating ends the contacts and routines of the whole subtree;
    // reactivating starts neither again.
    void set_active(bool active);
    bool destroy_pending() const { return destroy_pending_; }

    // Objects marked to survive live on across scene loads (roots only).
    bool survives_scene_load() const { return survives_; }
    void set_survives_scene_load(bool survive) { survives_ = survive; }

    // Transform: local values and the composed world values.
    Transform& local() { return local_; }
    const Transform& local() const { return local_; }
    Vec3 position() const;
    void set_position(Vec3 world_position);
    float rotation() const;
    void set_rotation(float world_degrees);
    Vec3 lossy_scale() const;
    // Position, rotation and scale in the world from one walk up the parents
    // (each of the three on its own walks them again).
    WorldPose world_pose() const;
    // Where a local point of this object lies in the world.
    Vec3 to_world(Vec3 local_point) const;

    GameObject* parent() const;
    // Attaches to a new parent (nullptr: a root), keeping the world position.
    // Throws std::invalid_argument for the object itself or one of its descendants.
    void set_parent(GameObject* parent);
    const std::vector<ObjectRef>& children() const { return children_; }
    // A descendant by name or by path "A/B"; inactive children are found too.
    GameObject* find_child(std::string_view path) const;

    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* get(std::string_view type_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Engine;
    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool hierarchy_active_ = true;  // active_ of this object and all its parents, kept up to date
    bool survives_ = false;
    bool destroy_pending_ = false;
    Transform local_;
    ObjectId parent_;
    std::vector<ObjectRef> children_;
    std::vector<std::unique_ptr<Component>> components_;

    void refresh_hierarchy_active();
};

}  // namespace korvalin
