// ads ready [PLACEMENT] | ads end finished|skipped|failed | ads load SECONDS | ads length SECONDS
#include <fmt/format.h>

#include "platform/ads/ad_service.h"
#include "platform/core/engine.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"

namespace korvalin::sim {

namespace {
constexpr double kMaxSeconds = 3600;

// Takes the command's last word as seconds; finish comes before the range check, so a leftover
// word is reported first.
double seconds_arg(Args& a, std::string_view what) {
    const double seconds = a.number(what);
    a.finish();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; 0 and 3600 both pass.
    if (!(seconds >= 0) || seconds > kMaxSeconds)
        throw ScriptError(fmt::format("{} must be from 0 to {} seconds", what, kMaxSeconds));
    return seconds;
}
}  // namespace

void cmd_ads(Session& s, Args& a) {
    auto& service = ads::ad_service(s.engine().services());
    const std::string what = a.choice("ready, end, load or length", {"ready", "end", "load", "length"});
    if (what == "ready") {
        // A bare "ads ready" means the placement rewardedVideo.
        const std::string placement = a.empty() ? "rewardedVideo" : a.word("a placement");
        a.finish();
        service.MakeReady(placement);
    } else if (what == "end") {
        const std::string how = a.choice("finished, skipped or failed", {"finished", "skipped", "failed"});
        a.finish();
        // Checked after the words are read, so a misspelt result is reported even when no video is
        // showing.
        if (!service.showing()) throw ScriptError("ads end: no video is showing");
        service.End(how == "finished"  ? ads::ShowResult::Finished
                    : how == "skipped" ? ads::ShowResult::Skipped
                                       : ads::ShowResult::Failed);
    } else if (what == "load") {
        // A refused value throws before the setter runs, so the earlier load time stays.
        service.set_load_seconds(seconds_arg(a, "the load time"));
    } else {
        service.set_video_seconds(seconds_arg(a, "the video length"));
    }
}

}  // namespace korvalin::sim
