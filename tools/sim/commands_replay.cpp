// replay FILE: plays a recorded level in the script's game, as a check.
// replays keep: the game records its levels and keeps their replays, as the window's does.
#include "replay/player.h"
#include "replay/replay_desk.h"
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

void cmd_replays(Session& s, Args& a) {
    const std::string what = a.word("keep");
    a.finish();
    if (what != "keep") throw ScriptError("replays takes one word: keep");
    if (replay_theatre(s.engine().services())) throw ScriptError("this game keeps its replays already");
    replay::install_replay_desk(s.game());
}

}  // namespace korvalin::sim
