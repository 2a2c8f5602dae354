#pragma once
// A particle effect: bursts or a steady rate of small coloured dots that fly
// out and fade. The model keeps what decides the game (how many fly, how old
// each is); where a particle is is computed only when something asks, so a
// headless game draws nothing and moves nothing.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class ParticleEffect : public Component {
public:
    static constexpr std::string_view kTypeName = "ParticleEffect";
    static constexpr std::size_t kMaxParticles = 2000;  // alive at once

    bool play_on_awake = true;
    int burst = 12;  // particles emitted when it starts
    float rate = 0;  // particles per second while playing
    float lifetime = 0.6f;
    float speed = 3;
    float spread = 360;  // degrees around the object's up direction
    float size = 0.15f;
    float gravity = 0;
    Color color{255, 200, 80, 255};
    bool playing = false;
    int emitted = 0;  // all particles emitted so far

    struct Particle {
        Vec2 position, velocity;
        float age = 0;
    };

    void Awake() override;
    void Update() override;

    void Play();
    void Stop();           // no new particles; live ones fade out
    void Emit(int count);  // up to kMaxParticles alive; a count below 1 emits nothing
    std::size_t alive() const { return alive_; }
    // The live particles where they fly now, oldest first (for drawing).
    const std::vector<Particle>& particles() const;

private:
    // The particles of one emission: they share their start and their birth.
    struct Batch {
        Vec2 origin;
        float rotation = 0, speed = 0, spread = 0;  // as they were when it was emitted
        int first = 0;                              // the emission number of its first particle
        int count = 0;
        double born = 0;  // on the effect's clock
    };
    std::deque<Batch> batches_;  // oldest first: all share one lifetime, so they end in this order
    std::size_t alive_ = 0;
    double clock_ = 0;  // the game time this effect has been updated for
    float carry_ = 0;
    mutable std::vector<Particle> shown_;
    mutable bool shown_stale_ = true;
};

}  // namespace korvalin
