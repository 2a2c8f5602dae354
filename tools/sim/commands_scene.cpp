// load SCENE | open FILE
#include "platform/core/engine.h"
#include "sim/commands.h"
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

}  // namespace korvalin::sim
