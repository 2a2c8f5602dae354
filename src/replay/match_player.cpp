/*
 * Replays a recorded match against a substitute room client and reports whether it went as
 * recorded. The constructor restores the start state, installs the feed and then loads the scene,
 * which therefore starts with both in place. Each step delivers the inputs, tells the feed its
 * frame and runs the engine, until the match ends or the recorded frames run out.
 */
#include "replay/match_player.h"

#include <fmt/format.h>

#include "platform/cli/quoted.h"
#include "platform/net/room_service.h"
#include "platform/net/wire/codec.h"
#include "replay/replay_file.h"
#include "replay/start_state.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

MatchPlayer::MatchPlayer(Engine& engine, InputRouter& router, const Replay& replay)
    : RecordedPlay(engine, router, replay) {
    // Checked first, so that a failure leaves the engine's state and room client as they were.
    if (!engine.assets().has_scene(std::string(scenes::Match)))
        throw ReplayError("the replay is of a match, and this game has no match scene");
    restore_start(engine, replay);
    net::RoomService& rooms = net::room_service(engine.services());
    // The factory owns a copy of the record, so each feed it makes starts again from the
    // recording's first event.
    rooms.set_factory([record = replay.match]() { return std::make_unique<MatchFeed>(record); });
    rooms.client();
    engine.scenes().load_now(std::string(scenes::Match));
    // MatchEnd searches the world as it is constructed, so it can only be made once the scene is
    // loaded.
    end_.emplace(engine.world());
}

void MatchPlayer::before_frame() {
    // The feed the room service holds (a new one if the game dropped it).
    if (auto* feed = dynamic_cast<MatchFeed*>(net::room_service(engine_.services()).client())) feed->set_frame(frame());
}

std::string match_title(const Replay& replay) {
    const net::SessionSnapshot& room = replay.match.room;
    // The opponent as the match last named him: the room's list at the
    // start, then whoever joined or changed his name.
    std::optional<std::string> opponent;
    for (const net::Player& p : room.players)
        if (p.actor != room.local_actor) opponent = p.nickname;
    // Messages run in recorded order, so the last name wins; packets that do not decode are
    // skipped.
    for (const TimedMessage& m : replay.match.messages) {
        if (m.event.kind != net::SessionEvent::Kind::Packet) continue;
        const auto decoded = net::wire::decode_server(m.event.packet);
        if (!decoded) continue;
        if (const auto* joined = std::get_if<net::wire::PlayerJoined>(&*decoded.message);
            joined && joined->player.actor != room.local_actor)
            opponent = joined->player.nickname;
        if (const auto* named = std::get_if<net::wire::NicknameChanged>(&*decoded.message);
            named && named->actor != room.local_actor)
            opponent = named->nickname;
    }
    std::string title = fmt::format("match in room {}", quoted_input(room.room_name));
    if (!opponent) return title;
    // An opponent with an empty name still gets a mention, unlike a room where none was ever seen.
    return title + (opponent->empty() ? std::string(" against a player without a name")
                                      : fmt::format(" against {}", quoted_input(*opponent)));
}

CheckReport play_match_replay(Engine& engine, const Replay& replay) {
    CheckReport report;
    InputRouter router(engine);
    MatchPlayer player(engine, router, replay);
    while (!player.done()) {
        player.step();
        if (player.match_end().ended()) break;
    }
    report.result = player.match_end().result();
    report.frames = player.frame();
    report.diverged_at = player.diverged_at();
    const bool ended_as_recorded = report.result == replay.result && report.frames == replay.frame_count();
    // Matching hashes are not enough: if the recording has 900 frames and this play ends after
    // 850, it diverges at 850. A hash mismatch found earlier keeps its own frame.
    if (!report.diverged_at && !ended_as_recorded) report.diverged_at = report.frames;
    report.matches = !report.diverged_at;
    const std::string title = match_title(replay);
    const std::string reached = fmt::format("{}: {} after {} frames", title, result_name(report.result), report.frames);
    if (report.matches) {
        report.text = reached + ", as recorded";
    } else {
        report.text = fmt::format("{}; the recording has {} after {} frames; it diverges at frame {}", reached,
                                  result_name(replay.result), replay.frame_count(), *report.diverged_at);
    }
    return report;
}

}  // namespace korvalin::replay
