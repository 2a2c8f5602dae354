#pragma once
// Object ids with a generation, so that a reference to a destroyed object is
// detected instead of pointing at whatever reused its slot.
#include <cstdint>

namespace korvalin {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    friend bool operator==(ObjectId, ObjectId) = default;
    bool valid() const { return generation != 0; }
};

class World;
class GameObject;

// A reference to a scene object that knows whether its target still exists.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(World* world, ObjectId id) : world_(world), id_(id) {}
    ObjectRef(GameObject* object);  // NOLINT: implicit from a live object is the common case

    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

private:
    World* world_ = nullptr;
    ObjectId id_;
};

// A reference to the first component of type T on an object; missing once the
// object is destroyed (components live exactly as long as their object).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(ObjectRef object, T* component) : object_(object), component_(component) {}

    T* get() const { return object_ ? component_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    const ObjectRef& object() const { return object_; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

}  // namespace korvalin
