#pragma once
// Box2D adapter: keeps one b2Body per object with colliders, steps at a fixed
// rate on game time, and reports trigger contacts (begin, persist each step,
// end) to both objects after each step, never from inside Box2D.
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/physics_port.h"

class b2World;
class b2Body;

namespace korvalin {

class Engine;
class GameObject;
class ContactRecorder;

class Physics final : public PhysicsPort {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kMaxStepsPerFrame = 8;

    explicit Physics(Engine& engine);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Runs as many fixed steps as the game-time step allows.
    void advance(float game_seconds) override;
    // One fixed step (benchmarks and tests).
    void step();

    void track(GameObject& object);            // an object gained a Body or Collider
    void remove(GameObject& object) override;  // destroyed: ends its contacts, frees its body
    // Ends every contact of the object (the other side gets its end callback).
    void end_contacts(GameObject& object) override;

    // Contacts forced by tools: callbacks on both sides, persist each step until ended.
    void force_begin(GameObject& a, GameObject& b);
    void force_end(GameObject& a, GameObject& b);

    Vec2 gravity() const;
    void set_gravity(Vec2 g);
    // With no bodies left (between scenes), starts Box2D's world and this
    // layer's tables afresh with the same gravity, so what follows does not
    // depend on the bodies there were before (Box2D's lists and tree reuse
    // their slots, the tables keep their buckets); false, and nothing
    // changed, while any body is left.
    bool restart_if_empty();
    // The game time not yet stepped: a replay starts from the recording's.
    float pending_time() const { return accumulator_; }
    void set_pending_time(float seconds) { accumulator_ = std::clamp(seconds, 0.0f, kStep); }
    b2World& box2d() { return *world_; }
    // The physics key of the object a body of this world belongs to.
    static std::uint64_t key_of(b2Body& body);
    // Fixed steps taken so far.
    std::uint64_t steps_taken() const { return steps_taken_; }
    std::size_t body_count() const { return records_.size(); }
    std::size_t contact_count() const { return touching_.size() + forced_.size(); }
    bool touching(const GameObject& a, const GameObject& b) const;

private:
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Record {
        ObjectRef object;
        b2Body* body = nullptr;
        bool follower = false;      // moved from its transform, not by the simulation
        bool out_of_world = false;  // moved outside the physics world: reported once, not followed
        bool fixed = false;         // a static body: never moved by the simulation
        Vec3 last_position;
        float last_rotation = 0;
    };
    Engine& engine_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> recorder_;
    std::unordered_map<std::uint64_t, Record> records_;
    std::vector<ObjectRef> new_objects_;
    std::vector<ObjectRef> spare_objects_;  // new_objects_'s other buffer
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return static_cast<std::size_t>(k.first * 0x9E3779B97F4A7C15ull ^ (k.second + (k.first >> 17)));
        }
    };
    // Fixture pairs touching per object pair (smaller key first), and each
    // touching object's partners, so that an object's pairs are found at once.
    // Neither is iterated where the order could show: listening_ is ordered.
    std::unordered_map<Key, int, KeyHash> touching_;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> partners_;
    std::set<Key> listening_;  // the touching pairs a component of theirs hears persist for
    std::set<Key> forced_;
    float accumulator_ = 0;
    std::uint64_t steps_taken_ = 0;

    friend class ContactRecorder;
    void begin_pair(std::uint64_t a, std::uint64_t b);
    void end_pair(std::uint64_t a, std::uint64_t b);
    std::vector<Key> begun_, ended_;
    std::vector<Key> spare_begun_, spare_ended_;  // their buffers between steps
    std::vector<Key> persisting_;                 // reused each step

    void create_bodies();
    void create_body(GameObject& object);
    void sync_in();
    void sync_out();
    void rest_followers();
    void wake_followers_under(b2Body& body);
    std::vector<b2Body*> resting_followers_;  // awake followers going into this step
    void dispatch(const std::vector<Key>& begun, const std::vector<Key>& ended, const std::vector<Key>& persisting);
    // Whether either object of the pair has a component with an OnTriggerStay of its own.
    bool listens_to_stay(const Key& k) const;
    void forget_touching(const Key& k);
    void drop_partner(std::uint64_t object, std::uint64_t partner);
};

std::uint64_t physics_key(ObjectId id);

}  // namespace korvalin
