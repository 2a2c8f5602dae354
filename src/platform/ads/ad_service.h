#pragma once
// The rewarded-video service the game talks to. We serve our own house
// videos: a short promotional screen the game draws itself (see
// house_video.h). A placement becomes ready a load time after the service is
// initialised and again after each showing; listeners hear when it is ready,
// when a video starts and how it ended. Everything runs on the main loop:
// the engine advances the service once per frame.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/services.h"

namespace korvalin::ads {

enum class ShowResult { Failed, Skipped, Finished };
std::string_view to_string(ShowResult result);

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdsReady(const std::string& /*placement*/) {}
    virtual void OnAdsDidError(const std::string& /*message*/) {}
    virtual void OnAdsDidStart(const std::string& /*placement*/) {}
    virtual void OnAdsDidFinish(const std::string& placement, ShowResult result) = 0;
};

// Where a video is drawn. `open` returns false when it cannot be shown.
class VideoScreen {
public:
    virtual ~VideoScreen() = default;
    virtual bool open(const std::string& placement, double seconds) = 0;
    virtual void close() = 0;
};

class AdService : public GameService {
public:
    static constexpr double kDefaultLoadSeconds = 2.0;
    static constexpr double kDefaultVideoSeconds = 6.0;

    // The placements that load as soon as the service is initialised.
    static constexpr std::string_view kPlacements[] = {"rewardedVideo"};

    explicit AdService(Log& log) : log_(log) {}

    // Listeners are not owned; a listener removes itself before it goes.
    void AddListener(AdListener* listener);
    void RemoveListener(AdListener* listener);
    void Initialize(const std::string& game_id, bool test_mode);
    // Not const: the first question about a placement starts loading it.
    bool IsReady(const std::string& placement);
    void Show(const std::string& placement);

    // The shown video ended (its countdown ran out, the player skipped, or its
    // screen went away). Closes the screen and reports to every listener.
    void End(ShowResult result);
    // Real time passing: placements finish loading.
    void Advance(double real_seconds);
    void tick(const GameTime& time) override { Advance(time.real_delta); }

    bool initialized() const { return initialized_; }
    bool showing() const { return showing_.has_value(); }
    const std::string& game_id() const { return game_id_; }
    bool test_mode() const { return test_mode_; }
    double video_seconds() const { return video_seconds_; }

    void set_screen(std::unique_ptr<VideoScreen> screen) { screen_ = std::move(screen); }
    // Tests and scenario scripts decide the timing.
    void set_load_seconds(double seconds) { load_seconds_ = seconds; }
    void set_video_seconds(double seconds) { video_seconds_ = seconds; }
    void MakeReady(const std::string& placement);

private:
    struct Placement {
        std::string id;
        double loading_left = 0;  // seconds until ready
        bool ready = false;
    };
    Log& log_;
    std::vector<AdListener*> listeners_;
    std::vector<Placement> placements_;
    std::unique_ptr<VideoScreen> screen_;
    std::optional<std::string> showing_;
    std::string game_id_;
    bool test_mode_ = false;
    bool initialized_ = false;
    double load_seconds_ = kDefaultLoadSeconds;
    double video_seconds_ = kDefaultVideoSeconds;

    Placement& placement(const std::string& id);
    template <class Fn>
    void tell(Fn&& fn);
};

// The engine's video service, added on first use.
AdService& ad_service(Services& services);

}  // namespace korvalin::ads
