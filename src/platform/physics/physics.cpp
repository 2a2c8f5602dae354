#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/body.h"

namespace korvalin {

std::uint64_t physics_key(ObjectId id) { return (std::uint64_t{id.index} << 32) | id.generation; }

namespace {
ObjectId id_of(std::uint64_t key) { return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}; }
std::pair<std::uint64_t, std::uint64_t> ordered(std::uint64_t a, std::uint64_t b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }
}  // namespace

// Records trigger contacts from inside the Box2D step; Physics dispatches them afterwards.
class ContactRecorder : public b2ContactListener {
public:
    explicit ContactRecorder(Physics& physics) : physics_(physics) {}
    void BeginContact(b2Contact* c) override {
        if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) return;
        physics_.begin_pair(c->GetFixtureA()->GetBody()->GetUserData().pointer, c->GetFixtureB()->GetBody()->GetUserData().pointer);
    }
    void EndContact(b2Contact* c) override {
        if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) return;
        physics_.end_pair(c->GetFixtureA()->GetBody()->GetUserData().pointer, c->GetFixtureB()->GetBody()->GetUserData().pointer);
    }

private:
    Physics& physics_;
};

Physics::Physics(Engine& engine)
    : engine_(engine), world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), recorder_(std::make_unique<ContactRecorder>(*this)) {
    world_->SetContactListener(recorder_.get());
}

Physics::~Physics() {
    world_->SetContactListener(nullptr);
}

Vec2 Physics::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}
void Physics::set_gravity(Vec2 g) { world_->SetGravity({g.x, g.y}); }

void Physics::track(GameObject& object) {
    if (records_.count(physics_key(object.id()))) return;
    new_objects_.push_back(object.ref());
}

void Physics::begin_pair(std::uint64_t a, std::uint64_t b) {
    if (a == b) return;
    const Key k = ordered(a, b);
    // A pair touching already by a forced contact is one contact: no second begin.
    if (touching_[k]++ == 0 && !forced_.count(k)) begun_.push_back(k);
}

void Physics::end_pair(std::uint64_t a, std::uint64_t b) {
    const Key k = ordered(a, b);
    auto it = touching_.find(k);
    if (it == touching_.end()) return;  // already ended by a deactivation or destruction
    if (--it->second <= 0) {
        touching_.erase(it);
        if (!forced_.count(k)) ended_.push_back(k);
    }
}

void Physics::create_body(GameObject& object) {
    Body* body = object.get<Body>();
    std::vector<Collider*> colliders;
    for (const auto& c : object.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) colliders.push_back(col);
    Record rec;
    rec.object = object.ref();
    b2BodyDef def;
    const Vec3 p = object.position();
    def.position.Set(p.x, p.y);
    def.angle = object.rotation() * kDegToRad;
    def.userData.pointer = static_cast<uintptr_t>(physics_key(object.id()));
    def.enabled = object.active_in_hierarchy();
    if (body) {
        def.type = body->type == "static" ? b2_staticBody : body->type == "kinematic" ? b2_kinematicBody : b2_dynamicBody;
        def.gravityScale = body->gravity_scale;
        def.fixedRotation = body->fixed_rotation;
        def.linearDamping = body->linear_damping;
        def.angularDamping = body->angular_damping;
        def.bullet = body->bullet;
    } else {
        const bool solid = std::any_of(colliders.begin(), colliders.end(), [](Collider* c) { return !c->trigger; });
        // A trigger area, or anything attached to a parent, follows its transform.
        // It is a weightless dynamic body so that Box2D reports its overlaps
        // with static and kinematic bodies too.
        rec.follower = !solid || object.parent() != nullptr;
        def.type = rec.follower ? b2_dynamicBody : b2_staticBody;
        def.gravityScale = 0;
        def.fixedRotation = true;
    }
    b2Body* b = world_->CreateBody(&def);
    const Vec3 s = object.lossy_scale();
    for (Collider* c : colliders) {
        b2FixtureDef fd;
        fd.isSensor = c->trigger || rec.follower;
        fd.density = rec.follower ? 0.0001f : c->density;
        fd.friction = c->friction;
        fd.restitution = c->restitution;
        b2PolygonShape poly;
        b2CircleShape circle;
        const b2Vec2 off(c->offset.x * s.x, c->offset.y * s.y);
        if (c->shape == "circle") {
            circle.m_p = off;
            circle.m_radius = std::max(0.001f, c->radius * std::max(std::abs(s.x), std::abs(s.y)));
            fd.shape = &circle;
        } else if (c->shape == "polygon" && c->points.size() >= 6 && c->points.size() <= 2 * b2_maxPolygonVertices) {
            std::vector<b2Vec2> pts;
            for (std::size_t i = 0; i + 1 < c->points.size(); i += 2) pts.emplace_back(off.x + c->points[i] * s.x, off.y + c->points[i + 1] * s.y);
            poly.Set(pts.data(), static_cast<int32>(pts.size()));
            fd.shape = &poly;
        } else {
            poly.SetAsBox(std::max(0.001f, std::abs(c->size.x * s.x) / 2), std::max(0.001f, std::abs(c->size.y * s.y) / 2), off, 0);
            fd.shape = &poly;
        }
        b->CreateFixture(&fd);
    }
    if (body) {
        body->body_ = b;
        if (body->pending_velocity_) b->SetLinearVelocity({body->pending_velocity_->x, body->pending_velocity_->y});
        if (body->pending_angular_) b->SetAngularVelocity(*body->pending_angular_ * kDegToRad);
        if (body->pending_force_.x != 0 || body->pending_force_.y != 0)
            b->ApplyForceToCenter({body->pending_force_.x, body->pending_force_.y}, true);
        if (body->pending_impulse_.x != 0 || body->pending_impulse_.y != 0)
            b->ApplyLinearImpulseToCenter({body->pending_impulse_.x, body->pending_impulse_.y}, true);
        body->pending_velocity_.reset();
        body->pending_angular_.reset();
        body->pending_force_ = {};
        body->pending_impulse_ = {};
    }
    rec.body = b;
    rec.last_position = p;
    rec.last_rotation = object.rotation();
    records_[physics_key(object.id())] = rec;
}

void Physics::create_bodies() {
    if (new_objects_.empty()) return;
    std::vector<ObjectRef> batch;
    batch.swap(new_objects_);
    for (const ObjectRef& r : batch)
        if (GameObject* o = r.get(); o && !o->destroy_pending() && !records_.count(physics_key(o->id()))) create_body(*o);
}

void Physics::sync_in() {
    for (auto& [key, rec] : records_) {
        GameObject* o = rec.object.get();
        if (!o) continue;
        const bool enabled = o->active_in_hierarchy();
        if (rec.body->IsEnabled() != enabled) rec.body->SetEnabled(enabled);
        if (!enabled) continue;
        const Vec3 p = o->position();
        const float r = o->rotation();
        // Followers track their transform; simulated bodies only when game code moved them.
        if (p != rec.last_position || r != rec.last_rotation) {
            rec.body->SetTransform({p.x, p.y}, r * kDegToRad);
            rec.body->SetAwake(true);
            rec.last_position = p;
            rec.last_rotation = r;
        }
        if (rec.follower) {
            rec.body->SetLinearVelocity({0, 0});
            rec.body->SetAngularVelocity(0);
        }
    }
}

void Physics::sync_out() {
    for (auto& [key, rec] : records_) {
        if (rec.follower || rec.body->GetType() == b2_staticBody || !rec.body->IsEnabled() || !rec.body->IsAwake()) continue;
        GameObject* o = rec.object.get();
        if (!o) continue;
        const b2Vec2 bp = rec.body->GetPosition();
        const Vec3 world{bp.x, bp.y, o->position().z};
        o->set_position(world);
        o->set_rotation(rec.body->GetAngle() * kRadToDeg);
        rec.last_position = o->position();
        rec.last_rotation = o->rotation();
    }
}

void Physics::advance(float game_seconds) {
    if (game_seconds <= 0) return;
    accumulator_ += game_seconds;
    int steps = 0;
    while (accumulator_ + 1e-6f >= kStep && steps < kMaxStepsPerFrame) {
        accumulator_ -= kStep;
        step();
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, kStep);  // drop a backlog
    accumulator_ = std::max(accumulator_, 0.0f);
}

void Physics::step() {
    create_bodies();
    sync_in();
    std::vector<Key>& persisting = persisting_;
    persisting.clear();
    for (const auto& [k, n] : touching_) persisting.push_back(k);
    for (const auto& k : forced_)
        if (!touching_.count(k)) persisting.push_back(k);
    begun_.clear();
    ended_.clear();
    world_->Step(kStep, 8, 3);
    sync_out();
    std::vector<Key> begun, ended;
    begun.swap(begun_);
    ended.swap(ended_);
    // Persist goes to pairs that touched before this step and still do.
    std::erase_if(persisting, [this](const Key& k) { return !touching_.count(k) && !forced_.count(k); });
    dispatch(begun, ended, persisting);
}

void Physics::dispatch(const std::vector<Key>& begun, const std::vector<Key>& ended, const std::vector<Key>& persisting) {
    World& world = engine_.world();
    enum class Hook { Enter, Stay, Exit };
    auto call = [&](GameObject* self, GameObject* other, Hook hook) {
        if (!self || !other || !self->active_in_hierarchy()) return;
        // By index: a callback may add components to the object.
        const auto& list = self->components();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            engine_.guarded(*c, "a trigger callback", [&] {
                if (hook == Hook::Enter) c->OnTriggerEnter(*other);
                else if (hook == Hook::Stay) c->OnTriggerStay(*other);
                else c->OnTriggerExit(*other);
            });
        }
    };
    auto both = [&](const Key& k, Hook hook) {
        GameObject* a = world.get(id_of(k.first));
        GameObject* b = world.get(id_of(k.second));
        if (!a || !b) return;
        call(a, b, hook);
        call(b, a, hook);
    };
    for (const auto& k : begun) both(k, Hook::Enter);
    for (const auto& k : ended) both(k, Hook::Exit);
    for (const auto& k : persisting) both(k, Hook::Stay);
}

void Physics::end_contacts(GameObject& object) {
    const std::uint64_t key = physics_key(object.id());
    std::vector<std::uint64_t> others;
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (it->first.first == key || it->first.second == key) {
            others.push_back(it->first.first == key ? it->first.second : it->first.first);
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = forced_.begin(); it != forced_.end();) {
        if (it->first == key || it->second == key) {
            others.push_back(it->first == key ? it->second : it->first);
            it = forced_.erase(it);
        } else {
            ++it;
        }
    }
    // A pair both touching and forced is one contact: one end callback.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    // The other side learns that the contact ended, unless it is going too.
    for (const std::uint64_t other_key : others) {
        GameObject* other = engine_.world().get(id_of(other_key));
        if (!other || other->destroy_pending() || !other->active_in_hierarchy()) continue;
        std::vector<Component*> list;
        for (const auto& c : other->components()) list.push_back(c.get());
        for (Component* c : list) engine_.guarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(object); });
    }
}

void Physics::remove(GameObject& object) {
    end_contacts(object);
    const std::uint64_t key = physics_key(object.id());
    if (auto it = records_.find(key); it != records_.end()) {
        world_->DestroyBody(it->second.body);  // EndContact calls find nothing left to end
        records_.erase(it);
    }
    if (Body* b = object.get<Body>()) b->body_ = nullptr;
}

void Physics::force_begin(GameObject& a, GameObject& b) {
    const Key k = ordered(physics_key(a.id()), physics_key(b.id()));
    if (!forced_.insert(k).second || touching_.count(k)) return;
    dispatch({k}, {}, {});
}

void Physics::force_end(GameObject& a, GameObject& b) {
    const Key k = ordered(physics_key(a.id()), physics_key(b.id()));
    if (!forced_.erase(k) || touching_.count(k)) return;
    dispatch({}, {k}, {});
}

bool Physics::touching(const GameObject& a, const GameObject& b) const {
    const Key k = ordered(physics_key(a.id()), physics_key(b.id()));
    return touching_.count(k) || forced_.count(k);
}

// --- components ---

void Body::Awake() { engine().physics().track(object()); }
void Collider::Awake() { engine().physics().track(object()); }

void Body::AddForce(Vec2 force) {
    if (body_) body_->ApplyForceToCenter({force.x, force.y}, true);
    else pending_force_ = pending_force_ + force;
}

void Body::AddImpulse(Vec2 impulse) {
    if (body_) body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    else pending_impulse_ = pending_impulse_ + impulse;
}

Vec2 Body::velocity() const {
    if (!body_) return pending_velocity_.value_or(Vec2{});
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Body::set_velocity(Vec2 v) {
    if (body_) body_->SetLinearVelocity({v.x, v.y});
    else pending_velocity_ = v;
}

float Body::angular_velocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : pending_angular_.value_or(0); }

void Body::set_angular_velocity(float dps) {
    if (body_) body_->SetAngularVelocity(dps * kDegToRad);
    else pending_angular_ = dps;
}

}  // namespace korvalin
