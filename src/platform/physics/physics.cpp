#include "platform/physics/physics.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/body.h"

namespace korvalin {

std::uint64_t physics_key(ObjectId id) { return (std::uint64_t{id.index} << 32) | id.generation; }

namespace {
ObjectId id_of(std::uint64_t key) { return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}; }
std::pair<std::uint64_t, std::uint64_t> ordered(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

// Box2D is made for objects of centimetres to a few hundred metres. Far
// beyond that its sums overflow and it stops the program on its own checks,
// so bodies stay inside these bounds: an object placed outside the world gets
// no body (or is not moved there), sizes and pushes are kept in range.
constexpr float kWorldLimit = 1e6f;  // largest coordinate of a body
constexpr float kSizeLimit = 1e5f;   // largest half extent, radius or offset of a collider
constexpr float kMinSize = 0.001f;   // smallest half extent or radius
constexpr float kPushLimit = 1e9f;   // largest force, impulse or velocity component

bool in_world(Vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kWorldLimit && std::abs(p.y) <= kWorldLimit;
}
float size_in_range(float v) { return std::isfinite(v) ? std::clamp(std::abs(v), kMinSize, kSizeLimit) : kSizeLimit; }
float offset_in_range(float v) { return std::isfinite(v) ? std::clamp(v, -kSizeLimit, kSizeLimit) : 0.0f; }
float non_negative(float v, float limit) { return std::isfinite(v) ? std::clamp(v, 0.0f, limit) : 0.0f; }
bool push_ok(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float push_part(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kPushLimit, kPushLimit); }
b2Vec2 push_in_range(Vec2 v) { return {push_part(v.x), push_part(v.y)}; }

// Box2D merges points closer than this and needs some area left after that.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-4f;

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Twice the area of the convex hull of the points (Andrew's monotone chain).
float hull_area2(std::vector<b2Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    if (k < 4) return 0;  // the closing point repeats the first: fewer than 3 corners
    float area2 = 0;
    for (std::size_t i = 0; i + 1 < k; ++i) area2 += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
    return area2;
}
}  // namespace

std::optional<std::string> polygon_problem(const std::vector<float>& points) {
    if (points.size() % 2 != 0)
        return fmt::format("polygon points are pairs x, y: {} numbers is an odd count", points.size());
    const std::size_t n = points.size() / 2;
    if (n < 3 || n > b2_maxPolygonVertices)
        return fmt::format("a polygon needs 3 to {} points, not {}", b2_maxPolygonVertices, n);
    std::vector<b2Vec2> welded;
    for (std::size_t i = 0; i < n; ++i) {
        const b2Vec2 v(points[2 * i], points[2 * i + 1]);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::abs(v.x) > kSizeLimit || std::abs(v.y) > kSizeLimit)
            return fmt::format("polygon point {} lies outside ±{}", i, kSizeLimit);
        const bool unique = std::none_of(welded.begin(), welded.end(), [v](b2Vec2 w) {
            return b2DistanceSquared(v, w) < kWeldDistance * kWeldDistance;
        });
        if (unique) welded.push_back(v);
    }
    if (welded.size() < 3 || hull_area2(welded) < 2 * kMinPolygonArea)
        return std::string("the polygon's points lie on one line or on top of each other: it has no area");
    return std::nullopt;
}

// A body's object, by its physics key. Box2D's user data is a uintptr_t,
// 32 bits in the browser, too small for the 64-bit key: each body carries the
// address of its key in the record map (a map node's, which stays put until
// the body is destroyed).
std::uint64_t Physics::key_of(b2Body& body) {
    return *reinterpret_cast<const std::uint64_t*>(body.GetUserData().pointer);
}
namespace {
std::uint64_t key_of(b2Body* body) { return Physics::key_of(*body); }
}  // namespace

// Records trigger contacts from inside the Box2D step; Physics dispatches them afterwards.
class ContactRecorder : public b2ContactListener {
public:
    explicit ContactRecorder(Physics& physics) : physics_(physics) {}
    void BeginContact(b2Contact* c) override {
        if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) return;
        physics_.begin_pair(key_of(c->GetFixtureA()->GetBody()), key_of(c->GetFixtureB()->GetBody()));
    }
    void EndContact(b2Contact* c) override {
        if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) return;
        physics_.end_pair(key_of(c->GetFixtureA()->GetBody()), key_of(c->GetFixtureB()->GetBody()));
    }

private:
    Physics& physics_;
};

Physics::Physics(Engine& engine)
    : engine_(engine),
      world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))),
      recorder_(std::make_unique<ContactRecorder>(*this)) {
    world_->SetContactListener(recorder_.get());
}

Physics::~Physics() { world_->SetContactListener(nullptr); }

bool Physics::restart_if_empty() {
    // Objects that got a collider and went before their body was made.
    std::erase_if(new_objects_, [](const ObjectRef& ref) { return ref.get() == nullptr; });
    if (!records_.empty() || !new_objects_.empty() || world_->GetBodyCount() != 0) return false;
    const b2Vec2 gravity = world_->GetGravity();
    world_->SetContactListener(nullptr);
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(recorder_.get());
    // Fresh maps, not cleared ones: a cleared map keeps the buckets the
    // bodies before made it grow to, and the order the bodies are walked in
    // each step (which decides the order of Box2D's new contacts, and so of
    // the trigger callbacks) follows the bucket count.
    records_ = decltype(records_)();
    touching_ = decltype(touching_)();
    partners_ = decltype(partners_)();
    listening_.clear();
    forced_.clear();
    begun_.clear();
    ended_.clear();
    return true;
}

std::unique_ptr<PhysicsPort> make_physics(Engine& engine) { return std::make_unique<Physics>(engine); }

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
    if (touching_[k]++ > 0) return;
    partners_[k.first].push_back(k.second);
    partners_[k.second].push_back(k.first);
    if (listens_to_stay(k)) listening_.insert(k);
    if (!forced_.count(k)) begun_.push_back(k);
}

void Physics::end_pair(std::uint64_t a, std::uint64_t b) {
    const Key k = ordered(a, b);
    auto it = touching_.find(k);
    if (it == touching_.end()) return;  // already ended by a deactivation or destruction
    if (--it->second <= 0) {
        forget_touching(k);
        if (!forced_.count(k)) ended_.push_back(k);
    }
}

void Physics::forget_touching(const Key& k) {
    touching_.erase(k);
    drop_partner(k.first, k.second);
    drop_partner(k.second, k.first);
    listening_.erase(k);
}

void Physics::drop_partner(std::uint64_t object, std::uint64_t partner) {
    const auto entry = partners_.find(object);
    if (entry == partners_.end()) return;
    std::vector<std::uint64_t>& list = entry->second;
    if (const auto at = std::find(list.begin(), list.end(), partner); at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
    if (list.empty()) partners_.erase(entry);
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
    const float angle = object.rotation() * kDegToRad;
    if (!in_world(p) || !std::isfinite(angle)) {
        engine_.log().error(fmt::format("\"{}\" at ({}, {}) is outside the physics world (±{}): it gets no body",
                                        object.name(), p.x, p.y, kWorldLimit));
        return;
    }
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.enabled = object.active_in_hierarchy();
    if (body) {
        def.type = body->type == "static"      ? b2_staticBody
                   : body->type == "kinematic" ? b2_kinematicBody
                                               : b2_dynamicBody;
        def.gravityScale = std::isfinite(body->gravity_scale) ? std::clamp(body->gravity_scale, -kSizeLimit, kSizeLimit)
                                                              : 1.0f;
        def.fixedRotation = body->fixed_rotation;
        def.linearDamping = non_negative(body->linear_damping, kSizeLimit);
        def.angularDamping = non_negative(body->angular_damping, kSizeLimit);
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
        fd.density = rec.follower ? 0.0001f : non_negative(c->density, kSizeLimit);
        fd.friction = non_negative(c->friction, kSizeLimit);
        fd.restitution = non_negative(c->restitution, kSizeLimit);
        b2PolygonShape poly;
        b2CircleShape circle;
        const b2Vec2 off(offset_in_range(c->offset.x * s.x), offset_in_range(c->offset.y * s.y));
        std::vector<float> scaled;
        if (c->shape == "polygon") {
            for (std::size_t i = 0; i + 1 < c->points.size(); i += 2) {
                scaled.push_back(off.x + c->points[i] * s.x);
                scaled.push_back(off.y + c->points[i + 1] * s.y);
            }
            if (auto why = polygon_problem(scaled)) {
                // Data is checked at load; a scale can still flatten a polygon.
                engine_.log().error(fmt::format("\"{}\": polygon collider as scaled: {}; a box of its size stands in",
                                                object.name(), *why));
                scaled.clear();
            }
        }
        if (c->shape == "circle") {
            circle.m_p = off;
            circle.m_radius = size_in_range(c->radius * std::max(std::abs(s.x), std::abs(s.y)));
            fd.shape = &circle;
        } else if (!scaled.empty()) {
            std::vector<b2Vec2> pts;
            for (std::size_t i = 0; i + 1 < scaled.size(); i += 2) pts.emplace_back(scaled[i], scaled[i + 1]);
            poly.Set(pts.data(), static_cast<int32>(pts.size()));
            fd.shape = &poly;
        } else {
            poly.SetAsBox(size_in_range(c->size.x * s.x / 2), size_in_range(c->size.y * s.y / 2), off, 0);
            fd.shape = &poly;
        }
        b->CreateFixture(&fd);
    }
    if (body) {
        body->body_ = b;
        if (body->pending_velocity_) b->SetLinearVelocity(push_in_range(*body->pending_velocity_));
        if (body->pending_angular_) b->SetAngularVelocity(push_part(*body->pending_angular_) * kDegToRad);
        if (body->pending_force_.x != 0 || body->pending_force_.y != 0)
            b->ApplyForceToCenter(push_in_range(body->pending_force_), true);
        if (body->pending_impulse_.x != 0 || body->pending_impulse_.y != 0)
            b->ApplyLinearImpulseToCenter(push_in_range(body->pending_impulse_), true);
        body->pending_velocity_.reset();
        body->pending_angular_.reset();
        body->pending_force_ = {};
        body->pending_impulse_ = {};
    }
    rec.body = b;
    rec.fixed = b->GetType() == b2_staticBody;
    rec.last_position = p;
    rec.last_rotation = object.rotation();
    const auto entry = records_.insert_or_assign(physics_key(object.id()), rec).first;
    b->GetUserData().pointer = reinterpret_cast<uintptr_t>(&entry->first);
    wake_followers_under(*b);
}

void Physics::wake_followers_under(b2Body& body) {
    // Box2D tests a contact only while one of its bodies is awake, and a
    // static body never is: the sleeping followers a new or moved static
    // body may overlap are woken for the next step.
    if (body.GetType() != b2_staticBody || !body.IsEnabled()) return;
    struct Query : b2QueryCallback {
        Physics& physics;
        explicit Query(Physics& p) : physics(p) {}
        bool ReportFixture(b2Fixture* fixture) override {
            b2Body* other = fixture->GetBody();
            if (other->IsAwake() || other->GetType() == b2_staticBody) return true;
            const auto rec = physics.records_.find(key_of(*other));
            if (rec != physics.records_.end() && rec->second.follower) {
                other->SetAwake(true);
                physics.resting_followers_.push_back(other);
            }
            return true;
        }
    } query(*this);
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) world_->QueryAABB(&query, f->GetAABB(0));
}

void Physics::create_bodies() {
    if (new_objects_.empty()) return;
    // The batch and the spare trade buffers, so that no step allocates them afresh.
    std::vector<ObjectRef> batch = std::exchange(new_objects_, std::move(spare_objects_));
    new_objects_.clear();
    // An object with a Body and a Collider is in the batch twice: one attempt
    // (in the order they came) even when it gets no body. One that got its
    // body has a record; the few that got none are kept here.
    std::vector<std::uint64_t> refused;
    for (const ObjectRef& r : batch) {
        GameObject* o = r.get();
        if (!o || o->destroy_pending()) continue;
        const std::uint64_t key = physics_key(o->id());
        if (records_.count(key) || std::find(refused.begin(), refused.end(), key) != refused.end()) continue;
        create_body(*o);
        if (!records_.count(key)) refused.push_back(key);
    }
    batch.clear();
    spare_objects_ = std::move(batch);
}

void Physics::sync_in() {
    // Every body's object lives in the engine's world: looked up there
    // directly (inline) in these loops over all bodies, every step.
    const World& objects = engine_.world();
    for (auto& [key, rec] : records_) {
        GameObject* o = objects.get(rec.object.id());
        if (!o) continue;
        const bool enabled = o->active_in_hierarchy();
        if (rec.body->IsEnabled() != enabled) {
            rec.body->SetEnabled(enabled);
            // Its contacts are made afresh: a follower is awake to test them.
            if (enabled && rec.follower) rec.body->SetAwake(true);
            if (enabled) wake_followers_under(*rec.body);
        }
        if (!enabled) continue;
        const WorldPose pose = o->world_pose();
        const Vec3 p = pose.position;
        const float r = pose.rotation;
        // Followers track their transform; simulated bodies only when game code moved them.
        if ((p != rec.last_position || r != rec.last_rotation) && (!in_world(p) || !std::isfinite(r * kDegToRad))) {
            if (!rec.out_of_world)
                engine_.log().error(
                    fmt::format("\"{}\" was moved to ({}, {}), outside the physics world (±{}): its body stays behind",
                                o->name(), p.x, p.y, kWorldLimit));
            rec.out_of_world = true;
        } else if (p != rec.last_position || r != rec.last_rotation) {
            rec.out_of_world = false;
            rec.body->SetTransform({p.x, p.y}, r * kDegToRad);
            rec.body->SetAwake(true);
            wake_followers_under(*rec.body);
            rec.last_position = p;
            rec.last_rotation = r;
        }
        if (rec.follower) {
            // Mostly still at rest: the inline reads save two calls into Box2D.
            if (const b2Vec2 v = rec.body->GetLinearVelocity(); v.x != 0 || v.y != 0)
                rec.body->SetLinearVelocity({0, 0});
            if (rec.body->GetAngularVelocity() != 0) rec.body->SetAngularVelocity(0);
            if (rec.body->IsAwake()) resting_followers_.push_back(rec.body);
        }
    }
}

void Physics::rest_followers() {
    // A follower never moves by the simulation: the step after it was made or
    // moved has found its overlaps, so it sleeps at once, where Box2D would
    // keep it awake for half a second of testing the same overlaps again. A
    // sleeping body's contacts are still tested while the other body moves.
    for (b2Body* body : resting_followers_) body->SetAwake(false);
    resting_followers_.clear();
}

void Physics::sync_out() {
    const World& objects = engine_.world();
    for (auto& [key, rec] : records_) {
        // Followers and static bodies are passed over without reading their Box2D bodies.
        if (rec.follower || rec.fixed || !rec.body->IsEnabled() || !rec.body->IsAwake()) continue;
        GameObject* o = objects.get(rec.object.id());
        if (!o) continue;
        const b2Vec2 bp = rec.body->GetPosition();
        const float degrees = rec.body->GetAngle() * kRadToDeg;
        if (!o->parent()) {
            // A root's transform is its own: what is set reads back as it is.
            const Vec3 world{bp.x, bp.y, o->local().position.z};
            o->local().position = world;
            o->local().rotation = degrees;
            rec.last_position = world;
            rec.last_rotation = degrees;
            continue;
        }
        const Vec3 world{bp.x, bp.y, o->position().z};
        o->set_position(world);
        o->set_rotation(degrees);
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
    ++steps_taken_;
    create_bodies();
    sync_in();
    // Persist is only worth dispatching to pairs where a component listens.
    std::vector<Key>& persisting = persisting_;
    persisting.clear();
    persisting.assign(listening_.begin(), listening_.end());
    for (const auto& k : forced_)
        if (!touching_.count(k) && listens_to_stay(k)) persisting.push_back(k);
    begun_.clear();
    ended_.clear();
    world_->Step(kStep, 8, 3);
    rest_followers();
    sync_out();
    // What this step found is dispatched from buffers of its own (a callback
    // may start contacts anew); they go back as spares, keeping their room.
    std::vector<Key> begun = std::exchange(begun_, std::move(spare_begun_));
    std::vector<Key> ended = std::exchange(ended_, std::move(spare_ended_));
    begun_.clear();
    ended_.clear();
    // Persist goes to pairs that touched before this step and still do.
    std::erase_if(persisting, [this](const Key& k) { return !touching_.count(k) && !forced_.count(k); });
    dispatch(begun, ended, persisting);
    begun.clear();
    ended.clear();
    spare_begun_ = std::move(begun);
    spare_ended_ = std::move(ended);
}

bool Physics::listens_to_stay(const Key& k) const {
    for (const std::uint64_t key : {k.first, k.second}) {
        const GameObject* o = engine_.world().get(id_of(key));
        if (!o) continue;
        for (const auto& c : o->components())
            if (c->type().has_trigger_stay) return true;
    }
    return false;
}

void Physics::dispatch(const std::vector<Key>& begun, const std::vector<Key>& ended,
                       const std::vector<Key>& persisting) {
    World& world = engine_.world();
    enum class Hook { Enter, Stay, Exit };
    auto call = [&](GameObject* self, GameObject* other, Hook hook) {
        if (!self || !other || !self->active_in_hierarchy()) return;
        // By index: a callback may add components to the object.
        const auto& list = self->components();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            // Most components keep the empty callbacks: skip those calls.
            const TypeInfo& type = c->type();
            if (!(hook == Hook::Enter  ? type.has_trigger_enter
                  : hook == Hook::Stay ? type.has_trigger_stay
                                       : type.has_trigger_exit))
                continue;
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
    if (const auto entry = partners_.find(key); entry != partners_.end()) {
        others = std::move(entry->second);
        partners_.erase(entry);
        for (const std::uint64_t other : others) {
            const Key k = ordered(key, other);
            touching_.erase(k);
            drop_partner(other, key);
            listening_.erase(k);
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
        // By index, over the components it has now: a callback may add more.
        const auto& list = other->components();
        for (std::size_t i = 0, n = list.size(); i < n; ++i) {
            Component* c = list[i].get();
            if (!c->type().has_trigger_exit) continue;
            engine_.guarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(object); });
        }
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

// Pushes that are not numbers are dropped; huge ones are kept in range (see kPushLimit).
void Body::AddForce(Vec2 force) {
    if (!push_ok(force)) return;
    if (body_) body_->ApplyForceToCenter(push_in_range(force), true);
    else pending_force_ = pending_force_ + force;
}

void Body::AddImpulse(Vec2 impulse) {
    if (!push_ok(impulse)) return;
    if (body_) body_->ApplyLinearImpulseToCenter(push_in_range(impulse), true);
    else pending_impulse_ = pending_impulse_ + impulse;
}

Vec2 Body::velocity() const {
    if (!body_) return pending_velocity_.value_or(Vec2{});
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Body::set_velocity(Vec2 v) {
    if (!push_ok(v)) return;
    if (body_) body_->SetLinearVelocity(push_in_range(v));
    else pending_velocity_ = v;
}

float Body::angular_velocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : pending_angular_.value_or(0);
}

void Body::set_angular_velocity(float dps) {
    if (!std::isfinite(dps)) return;
    dps = std::clamp(dps, -kPushLimit, kPushLimit);
    if (body_) body_->SetAngularVelocity(dps * kDegToRad);
    else pending_angular_ = dps;
}

}  // namespace korvalin
