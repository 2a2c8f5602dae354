/*
 * Gives the engine tests a component that writes down the hooks called on it, and the helpers to
 * set up and drive such an engine. The hooks go through note(), which puts the probe's label
 * before the event and adds the line to the one Journal all probes share, or drops it while that
 * pointer is null. Tests then look for exact lines with count(). The type is known to an engine
 * built from probe_config(), and run_for() advances it in frames of 1/60 s.
 */
#pragma once
// A small component for engine tests: it records the hooks it sees.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace korvalin::test {

struct Journal {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    int count(const std::string& s) const {
        int n = 0;
        for (const auto& l : lines) n += l == s;
        return n;
    }
};

class Probe : public Component {
public:
    static constexpr std::string_view kTypeName = "Probe";
    inline static Journal* journal = nullptr;  // set by each test before it builds objects
    std::string label;
    int value = 0;
    ObjectRef other;

    void Awake() override { note("awake"); }
    void Start() override { note("start"); }
    void Update() override {
        // Recorded once per probe, so that long runs do not fill the journal with updates.
        if (!updated_) note("first update");
        updated_ = true;
    }
    void OnTriggerEnter(GameObject& o) override { note("enter " + o.name()); }
    void OnTriggerStay(GameObject& o) override { note("stay " + o.name()); }
    void OnTriggerExit(GameObject& o) override { note("exit " + o.name()); }
    void OnDestroy() override { note("destroy"); }
    void Bump() { ++value; }

    void note(const std::string& what) {
        if (journal) journal->add(label + " " + what);
    }

private:
    bool updated_ = false;
};

inline void register_probe(TypeRegistry& t) {
    t.add<Probe>()
        .field("label", &Probe::label)
        .field("value", &Probe::value)
        .field("other", &Probe::other)
        .op("Bump", &Probe::Bump);
}

inline EngineConfig probe_config(const std::string& assets = KORVALIN_CORE_FIXTURES "/assets") {
    EngineConfig c;
    c.assets = assets;
    c.register_types = register_probe;
    return c;
}

constexpr float kFrame = 1.0f / 60.0f;

inline void run_for(Engine& e, double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.8 s gives 48, even if the division lands just
    // below.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) e.frame(kFrame);
}

}  // namespace korvalin::test
