// replay FILE: plays a recorded level in the script's game, as a check.
#include "replay/player.h"
#include "replay/replay_file.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"

namespace korvalin::sim {

void cmd_replay(Session& s, Args& a) {
    const std::string file = a.word("the replay file");
    a.finish();
    try {
        const replay::Replay recorded = replay::read_replay_file(s.script_dir() / file, replay::this_game_version());
        // The script's save is a scratch one already: the replay writes its saved values there.
        const replay::CheckReport report = replay::play_replay(s.engine(), recorded);
        s.expect(report.matches, report.text);
    } catch (const replay::ReplayError& e) {
        throw ScriptError(e.what());
    }
}

}  // namespace korvalin::sim
