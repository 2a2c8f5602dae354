#pragma once
// A particle effect: bursts or a steady rate of small coloured dots that fly
// out and fade. The model moves them; the window layer only draws them.
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class ParticleEffect : public Component {
public:
    static constexpr std::string_view kTypeName = "ParticleEffect";
    static constexpr std::size_t kMaxParticles = 2000;  // alive at once

    bool play_on_awake = true;
    int burst = 12;          // particles emitted when it starts
    float rate = 0;          // particles per second while playing
    float lifetime = 0.6f;
    float speed = 3;
    float spread = 360;      // degrees around the object's up direction
    float size = 0.15f;
    float gravity = 0;
    Color color{255, 200, 80, 255};
    bool playing = false;
    int emitted = 0;         // all particles emitted so far

    struct Particle {
        Vec2 position, velocity;
        float age = 0;
    };

    void Awake() override;
    void Update() override;

    void Play();
    void Stop();           // no new particles; live ones fade out
    void Emit(int count);  // up to kMaxParticles alive; a count below 1 emits nothing
    const std::vector<Particle>& particles() const { return particles_; }

private:
    std::vector<Particle> particles_;
    float carry_ = 0;
};

}  // namespace korvalin
