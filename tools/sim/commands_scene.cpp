// load SCENE | open FILE | instance NAME
#include <cctype>

#include "platform/core/engine.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"

namespace korvalin::sim {

// Both replace every object not marked to survive, then run one frame so
// that the new scene's Start has run.
void cmd_load(Session& s, Args& a) {
    const std::string scene = a.word("the scene name");
    a.finish();
    s.engine().scenes().load_now(scene);
    s.run_frames(1);
}

void cmd_open(Session& s, Args& a) {
    const std::string file = a.word("the scene file");
    a.finish();
    const auto scene = s.engine().assets().scene_file(s.script_dir() / file);
    s.engine().scenes().load_now(*scene);
    s.run_frames(1);
}

// Another copy of the game; lines starting with "NAME:" act on it.
void cmd_instance(Session& s, Args& a) {
    const std::string name = a.word("the instance's name");
    a.finish();
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            throw ScriptError("an instance's name is letters and digits, like A or Player2");
    s.add_instance(name);
}

}  // namespace korvalin::sim
