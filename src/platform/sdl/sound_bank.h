#pragma once
// The game's sounds, synthesized from their recipes (assets/sounds/NAME.json)
// at the output's sample rate the first time each is needed, then kept.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace korvalin {

struct SoundClip {
    std::vector<float> samples;  // mono, -1..1
    int rate = 48000;
    double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

class SoundBank {
public:
    SoundBank(std::filesystem::path folder, int sample_rate, Log& log);

    // The rendered clip, or nullptr when its recipe is missing or wrong (logged once).
    std::shared_ptr<const SoundClip> clip(const std::string& name);
    int sample_rate() const { return rate_; }
    // The names of every recipe in the folder.
    std::vector<std::string> names() const;

private:
    std::filesystem::path folder_;
    int rate_;
    Log& log_;
    std::map<std::string, std::shared_ptr<const SoundClip>> clips_;
    std::set<std::string> failed_;
};

}  // namespace korvalin
