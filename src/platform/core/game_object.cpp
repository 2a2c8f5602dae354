/*
 * Resolves an object's place in the tree and in the world. The parent is held as an id and the
 * children as references, both looked up through the world, so a destroyed relative reads as null.
 * World position, rotation and scale are not cached: each read composes the local values up the
 * parent chain, and each setter converts back into the parent's space. The active state is cached
 * instead and pushed down the subtree on a change.
 */
#include "platform/core/game_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace korvalin {

GameObject::GameObject(World& world, ObjectId id, std::string name) : world_(&world), id_(id), name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
    if (name == name_) return;
    // Must come before the assignment, while the object still carries the name it is indexed
    // under.
    world_->unindex_name(*this);
    name_ = std::move(name);
    world_->index_name(*this);
}

void GameObject::refresh_hierarchy_active() {
    const GameObject* p = parent();
    const bool now = active_ && (!p || p->hierarchy_active_);
    // An unchanged result ends the walk, since the children depend on this object only through
    // this flag.
    if (now == hierarchy_active_) return;
    // Set before the recursion because each child reads it from its parent.
    hierarchy_active_ = now;
    if (now) ++world_->activations_;
    for (const auto& c : children_)
        if (GameObject* child = c.get()) child->refresh_hierarchy_active();
}

void GameObject::set_active(bool active) {
    if (active == active_) return;
    const bool was_active = active_in_hierarchy();
    active_ = active;
    refresh_hierarchy_active();
    // Sent once the whole subtree's flags are up to date, and not at all when an inactive parent
    // had already switched the object off.
    if (was_active && !active) world_->notify_deactivated(*this);
}

GameObject* GameObject::parent() const { return world_->get(parent_); }

WorldPose GameObject::world_pose() const {
    const GameObject* p = parent();
    if (!p) return {local_.position, local_.rotation, local_.scale};
    const WorldPose up = p->world_pose();
    const Vec3 s = up.scale;
    // Scale first, then turn: local (2, 0) under a parent at (10, 0), turned 90 degrees and scaled
    // by 2, lands at (10, 4). Depth is only added, never scaled.
    const Vec2 offset = rotate({local_.position.x * s.x, local_.position.y * s.y}, up.rotation);
    return {{up.position.x + offset.x, up.position.y + offset.y, up.position.z + local_.position.z},
            up.rotation + local_.rotation,
            {s.x * local_.scale.x, s.y * local_.scale.y, s.z * local_.scale.z}};
}

Vec3 GameObject::position() const { return world_pose().position; }

void GameObject::set_position(Vec3 world_position) {
    const GameObject* p = parent();
    if (!p) {
        local_.position = world_position;
        return;
    }
    const WorldPose up = p->world_pose();
    const Vec3 s = up.scale;
    const Vec2 offset = rotate(world_position.xy() - up.position.xy(), -up.rotation);
    // Undoes world_pose in reverse order: for that same parent, world (10, 4) gives offset (4, 0)
    // and local (2, 0). On an axis scaled to 0 every local value lands on the same spot, so 0 is
    // stored instead of dividing.
    local_.position = {s.x != 0 ? offset.x / s.x : 0, s.y != 0 ? offset.y / s.y : 0, world_position.z - up.position.z};
}

float GameObject::rotation() const {
    const GameObject* p = parent();
    return p ? p->rotation() + local_.rotation : local_.rotation;
}

void GameObject::set_rotation(float world_degrees) {
    const GameObject* p = parent();
    local_.rotation = p ? world_degrees - p->rotation() : world_degrees;
}

Vec3 GameObject::lossy_scale() const {
    const GameObject* p = parent();
    if (!p) return local_.scale;
    const Vec3 s = p->lossy_scale();
    return {s.x * local_.scale.x, s.y * local_.scale.y, s.z * local_.scale.z};
}

Vec3 GameObject::to_world(Vec3 local_point) const {
    const WorldPose here = world_pose();
    const Vec3 s = here.scale;
    const Vec2 offset = rotate({local_point.x * s.x, local_point.y * s.y}, here.rotation);
    return {here.position.x + offset.x, here.position.y + offset.y, here.position.z + local_point.z};
}

void GameObject::set_parent(GameObject* new_parent) {
    // A loop of parents would have no root: every walk up the tree would run forever.
    for (const GameObject* at = new_parent; at; at = at->parent())
        if (at == this)
            throw std::invalid_argument(
                fmt::format("\"{}\" cannot be put under {}", name_,
                            at == new_parent ? "itself" : fmt::format("its own child \"{}\"", new_parent->name_)));
    // Read while the old parent still applies; the setters below turn these into local values
    // under the new one. Local scale is left alone, so the world scale may change.
    const Vec3 world_position = position();
    const float world_rotation = rotation();
    if (GameObject* old = parent()) {
        auto& siblings = old->children_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [this](const ObjectRef& r) { return r.id() == id_; }),
                       siblings.end());
    }
    const bool was_active = active_in_hierarchy();
    parent_ = new_parent ? new_parent->id_ : ObjectId{};
    // Passing the current parent again moves the object to the end of its children.
    if (new_parent) new_parent->children_.push_back(ref());
    set_position(world_position);
    set_rotation(world_rotation);
    refresh_hierarchy_active();
    if (was_active && !active_in_hierarchy()) world_->notify_deactivated(*this);
}

// Matches each part against direct children and follows the first match without backtracking: with
// two children "A", "A/B" fails if only the second has a "B". Empty parts and "." are skipped, and
// a path with nothing else gives null.
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (const auto& c : at->children_) {
            GameObject* child = c.get();
            if (child && child->name_ == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

Component* GameObject::get(std::string_view type_name) const {
    for (const auto& c : components_)
        if (c->type().name == type_name) return c.get();
    return nullptr;
}

}  // namespace korvalin
