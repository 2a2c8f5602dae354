#pragma once
// Replays in the running game. Every level and online match the player plays
// is recorded and kept beside the save (ReplayShelf); "Watch again" on the
// end panels plays the level or match just played in its own scene, and a
// replay file can be watched the same way. A replay plays on a scratch save
// of its own, so nothing it plays reaches the player's: the player's store,
// clocks, random draws and the music manager are put back when its scene is
// left. A match's replay plays against its recorded room events, with no
// network: the match is over, so the live connection is closed first, and
// the room service makes a fresh one when the player goes online again.
//
// The desk takes the engine's frames (FrameTaker): while recording it runs
// each through the Recorder (a level) or the MatchRecorder (a match); while
// watching it runs the recorded frames, one, two or four a frame, or none
// while paused. It hears every scene load (the scene manager's build
// observer), which starts a recording when a level or the match loads and
// ends a replay when its scene is left.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "battle/replay_theatre.h"
#include "game/game.h"
#include "platform/net/room_service.h"
#include "platform/sdl/input_router.h"
#include "platform/store/temp_folder.h"
#include "replay/level_end.h"
#include "replay/match_recorder.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/replay_shelf.h"

namespace korvalin::replay {

class ReplayDesk final : public ReplayTheatre, public FrameTaker {
public:
    ReplayDesk(Engine& engine, std::filesystem::path replays_folder);
    ~ReplayDesk() override;
    ReplayDesk(const ReplayDesk&) = delete;
    ReplayDesk& operator=(const ReplayDesk&) = delete;

    // Plays `replay` (opened from a file) from the next frame; leaving it goes to the main menu.
    void watch(Replay replay);
    // The last replay (a level's or a match's) recorded or watched in this game.
    const std::optional<Replay>& last() const { return last_; }
    const ReplayShelf& shelf() const { return shelf_; }

    // ReplayTheatre
    bool can_watch_again() const override;
    void watch_again() override;
    bool watching() const override { return watch_ != nullptr; }
    bool over() const override { return watch_ && watch_->over; }
    bool paused() const override { return watch_ && watch_->paused; }
    int speed() const override { return watch_ ? watch_->speed : 1; }
    void set_paused(bool paused) override;
    void set_speed(int speed) override;
    void leave() override;

    // FrameTaker
    void take_frame(float real_seconds) override;

private:
    // The player's game while a replay plays, to be put back.
    struct Watch {
        Replay replay;
        bool from_file = false;
        SaveStore* players_store = nullptr;
        GameTime time;
        float physics_pending = 0;
        LocalClock::Setting clock;
        std::uint64_t resume_seed = 0;
        double real_seconds = 0;  // real time gone by meanwhile
        std::uint64_t frames = 0;
        std::optional<TempFolder> scratch_folder;
        std::unique_ptr<SaveStore> scratch;
        // The room service's own factory while a match replay holds it; put back afterwards.
        std::optional<net::RoomService::Factory> live_rooms;
        std::unique_ptr<InputRouter> router;  // hands the scene its recorded input
        std::unique_ptr<Playback> player;
        bool over = false;
        bool paused = false;
        int speed = 1;
        bool to_end = false;     // leave: play the rest at once
        double due_seconds = 0;  // real time owed to the recording: its frames play at their own pace
    };

    Engine& engine_;
    int build_observer_ = 0;  // the scene manager's key for this one
    ReplayShelf shelf_;
    InputRouter idle_router_;  // listened to when no router serves the player (headless)
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<MatchRecorder> match_recorder_;  // the match scene's, while it is loaded
    bool match_kept_ = false;                        // its finished recording is on the shelf
    InputRouter* recorder_router_ = nullptr;
    std::optional<LevelEnd> level_end_;
    std::optional<Replay> last_;
    std::unique_ptr<Watch> watch_;
    std::optional<std::pair<Replay, bool>> requested_;  // a replay to play next frame, from a file
    // Taken apart after the frame they were left in (their own calls are still running).
    std::unique_ptr<Recorder> retired_recorder_;
    std::unique_ptr<MatchRecorder> retired_match_recorder_;
    std::unique_ptr<Watch> retired_watch_;
    bool own_load_ = false;  // the desk's Player is loading the level

    void scene_building(const std::string& scene);
    void start_recording(int level);
    void finish_recording(Result result, int stars);
    void record_frame(float real_seconds);
    void start_match_recording();
    void record_match_frame(float real_seconds);
    // Keeps the match's recording once it is over, and (`scene_left`) lets the recorder go.
    void finish_match_recording(bool scene_left);
    void keep(const Replay& replay);
    void start_watch();
    void play_frame(float real_seconds);
    // Back to the player's save, clocks and draws; `in_game` also makes the music manager again.
    void end_watch(bool in_game);
    // A replay that cannot start: the player's game comes back, in the main menu.
    void give_up(std::unique_ptr<Watch> watch, const std::string& why);
    void forget_router_if_gone();
    bool autoplay_plays() const;
    void confine_player(ObjectRef canvas);
};

// Installs the desk in `game`: its levels and matches are recorded and the last ten
// replays kept in the folder "Replays" beside its save.
ReplayDesk& install_replay_desk(Game& game);

}  // namespace korvalin::replay
