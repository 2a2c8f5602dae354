/*
 * Folds the level's objects into one 32-bit number, in the order the world visits them, so the
 * same objects in another order give another hash. Each object adds its name, its own active flag
 * and six floats of its local transform.
 */
#include "replay/state_hash.h"

#include <bit>
#include <string>

#include "platform/core/world.h"

namespace korvalin::replay {

namespace {

// FNV-1a, 32 bits: small, and stable across builds and machines.
class Fnv {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 16777619u;
    }
    void number(float v) {
        // The exact bits count, without tolerance: 0.0 and -0.0 hash differently.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        bytes(&bits, sizeof bits);
    }
    // The closing zero byte is hashed too, so the texts "ab", "c" and "a", "bc" do not run
    // together into the same bytes.
    void text(const std::string& s) { bytes(s.data(), s.size() + 1); }
    std::uint32_t value() const { return h_; }

private:
    std::uint32_t h_ = 2166136261u;
};

bool belongs_to_scene(const GameObject& o) {
    const GameObject* root = &o;
    while (const GameObject* p = root->parent()) root = p;
    // Only the root's flag decides; one set on a child has no effect here.
    return !root->survives_scene_load();
}

}  // namespace

std::uint32_t state_hash(const World& world) {
    Fnv h;
    world.for_each([&h](const GameObject& o) {
        if (!belongs_to_scene(o) || o.destroy_pending()) return;
        h.text(o.name());
        const unsigned char active = o.active_self() ? 1 : 0;
        h.bytes(&active, 1);
        const Transform& t = o.local();
        for (const float v : {t.position.x, t.position.y, t.position.z, t.rotation, t.scale.x, t.scale.y}) h.number(v);
    });
    return h.value();
}

}  // namespace korvalin::replay
