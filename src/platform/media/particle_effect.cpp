#include "platform/media/particle_effect.h"

#include <algorithm>

#include "platform/core/game_time.h"
#include "platform/core/services.h"

namespace korvalin {

void ParticleEffect::Awake() {
    if (play_on_awake) Play();
}

void ParticleEffect::Play() {
    playing = true;
    Emit(burst);
}

void ParticleEffect::Stop() { playing = false; }

void ParticleEffect::Emit(int count) {
    // A look, not a load: at most kMaxParticles fly at once, the rest of a
    // burst is dropped (and not counted as emitted).
    count = std::clamp(count, 0, static_cast<int>(kMaxParticles - std::min(alive_, kMaxParticles)));
    if (count == 0) return;
    const Vec3 p = object().position();
    batches_.push_back(Batch{p.xy(), object().rotation(), speed, spread, emitted, count, clock_});
    alive_ += static_cast<std::size_t>(count);
    emitted += count;
    shown_stale_ = true;
}

void ParticleEffect::Update() {
    const float dt = time().delta;
    if (playing && rate > 0) {
        carry_ = std::min(carry_ + rate * dt, static_cast<float>(kMaxParticles));
        const int n = static_cast<int>(carry_);
        carry_ -= static_cast<float>(n);
        if (n > 0) Emit(n);
    }
    // A particle emitted now has flown this frame too.
    clock_ += dt;
    if (batches_.empty()) return;
    while (!batches_.empty() && clock_ - batches_.front().born >= lifetime) {
        alive_ -= static_cast<std::size_t>(batches_.front().count);
        batches_.pop_front();
    }
    shown_stale_ = true;
}

const std::vector<ParticleEffect::Particle>& ParticleEffect::particles() const {
    if (!shown_stale_) return shown_;
    shown_stale_ = false;
    shown_.clear();
    shown_.reserve(alive_);
    for (const Batch& b : batches_) {
        const float age = static_cast<float>(clock_ - b.born);
        for (int i = 0; i < b.count; ++i) {
            // Particle spread is look only: its own generator, from the
            // emission number, so that the game's seeded draws stay the same
            // however many particles fly.
            const unsigned n = static_cast<unsigned>(b.first + i) * 2654435761u;
            const float t = static_cast<float>(n % 1000u) / 999.0f;
            const float angle = b.rotation + 90 + (t - 0.5f) * b.spread;
            const float v = b.speed * (0.5f + static_cast<float>((n >> 10) % 100u) / 198.0f);
            const Vec2 start = rotate({v, 0}, angle);
            // Flown for its age under the effect's gravity.
            const Vec2 velocity{start.x, start.y - gravity * age};
            const Vec2 position{b.origin.x + start.x * age, b.origin.y + start.y * age - 0.5f * gravity * age * age};
            shown_.push_back(Particle{position, velocity, age});
        }
    }
    return shown_;
}

}  // namespace korvalin
