// random queue V1 V2 ... | random trace on|off
#include "platform/core/engine.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"

namespace korvalin::sim {

void cmd_random(Session& s, Args& a) {
    const std::string what = a.choice("queue or trace", {"queue", "trace"});
    if (what == "queue") {
        if (a.empty()) throw ScriptError("random queue needs at least one value");
        // All the words are parsed before the first is queued, so a bad value late in the list
        // leaves the generator's queue unchanged.
        std::vector<double> values;
        while (!a.empty()) values.push_back(a.number("a queued value"));
        for (double v : values) s.engine().random().queue(v);
        return;
    }
    const std::string mode = a.choice("on or off", {"on", "off"});
    a.finish();
    // Tracing is on while the generator has a log to write to; off passes nullptr.
    s.engine().random().set_trace(mode == "on" ? &s.engine().log() : nullptr);
}

}  // namespace korvalin::sim
