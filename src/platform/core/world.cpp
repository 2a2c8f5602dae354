/*
 * Owns the game objects in numbered slots and hands out ids made of a slot index and a generation,
 * so an id kept after its object is gone does not match the slot's next object. create() fills a
 * slot and enters the object in the creation order and the name index, which the lookups read.
 * destroy() only marks a subtree; flush_destroyed() later tells the listener, frees the objects
 * and returns their slots. Dead ids may stay in order_ for a while, so each walk over it checks
 * them with get().
 */
#include "platform/core/world.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/component.h"

namespace korvalin {

// Keeps the world and the id instead of the object's address, and looks the object up on each
// get(). The world itself must therefore outlive the use of the reference.
ObjectRef::ObjectRef(GameObject* object)
    : world_(object ? &object->world() : nullptr), id_(object ? object->id() : ObjectId{}) {}

GameObject* ObjectRef::get() const { return world_ ? world_->get(id_) : nullptr; }

World::~World() {
    // Components may hold references into other objects: free components first.
    for (auto& s : slots_)
        if (s.object) s.object->components_.clear();
}

GameObject& World::create(std::string name, GameObject* parent) {
    std::uint32_t index;
    if (!free_.empty()) {
        // The slot freed last is reused first, which is why the order of free_ is part of the
        // saved id allocation.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
        created_.push_back(0);
    }
    // Slots are reused, so an index says nothing about age; the stamp tells find_impl() which
    // object came first.
    created_[index] = next_stamp_++;
    // Taken only after the push_back above, which may move the slots.
    Slot& slot = slots_[index];
    // A slot last used at generation 4 comes back with 5, and a count that wraps round skips 0.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    const ObjectId id{index, slot.generation};
    slot.object = std::make_unique<GameObject>(*this, id, std::move(name));
    order_.push_back(id);
    ++live_;
    GameObject& o = *slot.object;
    index_name(o);
    if (parent) {
        o.parent_ = parent->id();
        parent->children_.push_back(o.ref());
        o.hierarchy_active_ = parent->hierarchy_active_;
    }
    return o;
}

World::IdAllocation World::id_allocation() const {
    IdAllocation out;
    out.slots = static_cast<std::uint32_t>(slots_.size());
    out.free.reserve(free_.size());
    for (const std::uint32_t index : free_) out.free.emplace_back(index, slots_[index].generation);
    return out;
}

// Makes later create() calls hand out the same ids as the world the allocation came from. With 4
// slots and the free list (1, 3), (2, 5), the next objects get slot 2 at generation 6, slot 1 at
// generation 4 and then the new slot 4; slots 0 and 3 stay empty.
void World::restore_id_allocation(const IdAllocation& allocation) {
    if (live_ != 0 || !pending_.empty())
        throw std::logic_error("the object ids can be set only on a world without objects");
    // The whole list is checked before anything is changed, so a refused allocation leaves the
    // world as it was.
    std::vector<bool> listed(allocation.slots, false);
    for (const auto& [index, generation] : allocation.free) {
        if (index >= allocation.slots || listed[index])
            throw std::invalid_argument("a free object slot outside the slots or listed twice");
        listed[index] = true;
    }
    // Slots not listed as free stay empty and are never handed out, as the
    // recording's slots held by objects that outlive the level.
    slots_.clear();
    slots_.resize(allocation.slots);
    created_.assign(allocation.slots, 0);
    free_.clear();
    for (const auto& [index, generation] : allocation.free) {
        slots_[index].generation = generation;
        free_.push_back(index);
    }
    // Dead ids left here could match an object created under the restored generations and list it
    // twice.
    order_.clear();
    by_name_.clear();
    dead_in_order_ = 0;
}

void World::index_name(const GameObject& object) { by_name_[object.name()].push_back(object.id()); }

// Looks under the object's current name, so a rename has to call this before the name changes and
// index_name() after it.
void World::unindex_name(const GameObject& object) {
    const auto it = by_name_.find(object.name());
    if (it == by_name_.end()) return;
    std::erase(it->second, object.id());
    if (it->second.empty()) by_name_.erase(it);
}

// Splits at the first slash: "A/B/C" looks up "A" by name and leaves "B/C" to find_child(). A
// plain name matches at any depth. If two objects share a name, the older one inactive, find()
// returns the younger and find_any() the older.
GameObject* World::find_impl(std::string_view name_or_path, bool active_only) const {
    const auto slash = name_or_path.find('/');
    const std::string_view first = name_or_path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : name_or_path.substr(slash + 1);
    const auto named = by_name_.find(first);
    if (named == by_name_.end()) return nullptr;
    // Of the objects with this name, the first created that fits.
    GameObject* best = nullptr;
    std::uint64_t best_stamp = 0;
    for (const ObjectId id : named->second) {
        GameObject* o = get(id);
        if (!o) continue;
        const std::uint64_t stamp = created_[id.index];
        // Skips a younger candidate before the costlier walk down its path.
        if (best && stamp >= best_stamp) continue;
        GameObject* found = o;
        if (slash != std::string_view::npos) {
            if (o->parent()) continue;  // a path starts at a root
            found = o->find_child(rest);
            if (!found) continue;
        }
        // For a path, the object at its end is tested here, while the stamp compared is that of
        // the root.
        if (active_only && !found->active_in_hierarchy()) continue;
        best = found;
        best_stamp = stamp;
    }
    return best;
}

GameObject* World::find(std::string_view name_or_path) const { return find_impl(name_or_path, true); }
GameObject* World::find_any(std::string_view name_or_path) const { return find_impl(name_or_path, false); }

GameObject* World::find_with_tag(std::string_view tag) const {
    for (const ObjectId id : order_)
        if (GameObject* o = get(id); o && o->tag() == tag && o->active_in_hierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const ObjectId id : order_)
        if (GameObject* o = get(id); o && o->tag() == tag && o->active_in_hierarchy()) out.push_back(o);
    return out;
}

// Inactive roots are included, unlike in the tag lookups.
std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const ObjectId id : order_)
        if (GameObject* o = get(id); o && !o->parent()) out.push_back(o);
    return out;
}

namespace {
void mark(GameObject& o, std::vector<ObjectId>& pending) {
    if (o.destroy_pending()) return;
    pending.push_back(o.id());
}
}  // namespace

void World::destroy(GameObject& object) {
    // Must come before the loop: mark() ignores an object whose flag is already set. Only the top
    // of the subtree is queued, and a descendant destroyed later is not queued again.
    mark(object, pending_);
    // The flag is set on the whole subtree so that it reads as going away.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroy_pending_ = true;
        for (const auto& c : o->children())
            if (GameObject* child = c.get()) stack.push_back(child);
    }
}

// A child switched off by itself was not active before either, so it and everything below it are
// passed over.
void World::notify_deactivated(GameObject& object) {
    if (!listener_) return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        listener_->on_deactivated(*o);
        for (const auto& c : o->children())
            if (GameObject* child = c.get(); child && child->active_self()) stack.push_back(child);
    }
}

void World::flush_destroyed() {
    // OnDestroy may destroy more objects: keep going until nothing is pending.
    while (!pending_.empty()) {
        std::vector<ObjectId> batch;
        // Swapped out because a destroy() made from the listener appends to pending_ during the
        // loop.
        batch.swap(pending_);
        for (const ObjectId id : batch) destroy_now(id);
    }
    // Compacts only when the dead ids outnumber the living objects, so the full walk is not paid
    // on each flush: with 100 alive, it takes 101 dead.
    if (dead_in_order_ <= live_) return;
    dead_in_order_ = 0;
    std::erase_if(order_, [this](ObjectId id) { return get(id) == nullptr; });
}

void World::destroy_now(ObjectId id) {
    GameObject* root = get(id);
    if (!root) return;
    // Collect the subtree, parents first.
    std::vector<ObjectId> subtree{id};
    // By index, as the list grows while it is walked.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        if (GameObject* o = get(subtree[i]))
            for (const auto& c : o->children()) subtree.push_back(c.id());
    // The listener hears of the whole subtree before any of it is freed, so its objects can still
    // reach one another.
    if (listener_)
        for (const ObjectId sid : subtree)
            if (GameObject* o = get(sid)) listener_->on_destroying(*o);
    // Only the top needs unlinking from its parent; the parents of the others go with it.
    if (GameObject* p = get(root->parent_)) {
        auto& siblings = p->children_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [id](const ObjectRef& r) { return r.id() == id; }),
                       siblings.end());
    }
    // Children are freed before their parents, so the top's slot is pushed last and the next
    // create() reuses it first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Slot& s = slots_[it->index];
        if (s.generation != it->generation || !s.object) continue;
        // Needs the object's name, so it comes before the reset.
        unindex_name(*s.object);
        s.object.reset();
        ++dead_in_order_;
        // The slot is listed as free only once its object is gone, so a create() cannot be given
        // it while destructors run.
        free_.push_back(it->index);
        --live_;
    }
}

}  // namespace korvalin
