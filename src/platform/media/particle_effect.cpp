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
    count = std::clamp(count, 0, static_cast<int>(kMaxParticles - std::min(particles_.size(), kMaxParticles)));
    // Particle spread is look only: it uses its own generator so that the
    // game's seeded draws stay the same however many particles fly.
    const Vec3 p = object().position();
    for (int i = 0; i < count; ++i) {
        const unsigned n = static_cast<unsigned>(emitted + i) * 2654435761u;
        const float t = static_cast<float>(n % 1000u) / 999.0f;
        const float angle = object().rotation() + 90 + (t - 0.5f) * spread;
        const float v = speed * (0.5f + static_cast<float>((n >> 10) % 100u) / 198.0f);
        particles_.push_back(Particle{p.xy(), rotate({v, 0}, angle), 0});
    }
    emitted += count;
}

void ParticleEffect::Update() {
    const float dt = time().delta;
    if (playing && rate > 0) {
        carry_ = std::min(carry_ + rate * dt, static_cast<float>(kMaxParticles));
        const int n = static_cast<int>(carry_);
        carry_ -= static_cast<float>(n);
        if (n > 0) Emit(n);
    }
    for (auto& q : particles_) {
        q.age += dt;
        q.velocity.y -= gravity * dt;
        q.position = q.position + q.velocity * dt;
    }
    std::erase_if(particles_, [this](const Particle& q) { return q.age >= lifetime; });
}

}  // namespace korvalin
