/*
 * Keeps channels and pending notifications in memory and mirrors them to a JSON file, read once on
 * construction and rewritten whole after a change. A notification is accepted only if its channel
 * is already registered. Polling takes out what has come due, hands it to the presenter and saves
 * the shorter schedule. Fire times are compared as plain local calendar fields, with no time zone
 * conversion.
 */
#include "platform/notify/notification_service.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <tuple>

#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/store/store_files.h"

namespace korvalin::notify {

namespace fs = std::filesystem;
using nlohmann::json;

std::string format_local_time(const LocalDateTime& t) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

namespace {

// A schedule of a few reminders is a few kilobytes.
constexpr std::size_t kMaxScheduleBytes = 1u << 20;

// Tuples compare from the year down, so a later second never outweighs an earlier day. Equal
// counts as due: a 09:00:00 reminder fires when polled at 09:00:00 or at any later time, even days
// after.
bool due(const LocalDateTime& fire, const LocalDateTime& now) {
    return std::tie(fire.year, fire.month, fire.day, fire.hour, fire.minute, fire.second) <=
           std::tie(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

LocalDateTime parse_local_time(const std::string& text) {
    LocalDateTime t;
    char tail = 0;
    // Exactly 6 conversions are wanted: the trailing %c picks up any character after the seconds,
    // so "2025-03-17 09:00:00x" yields 7 and is refused. The throw makes load() reject the whole
    // file.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &tail) != 6 ||
        t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 60)
        throw std::runtime_error(fmt::format("\"{}\" is not a local time YYYY-MM-DD HH:MM:SS", text));
    return t;
}

json to_json(const Channel& c) {
    return {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
}

json to_json(const Notification& n) {
    return {{"channel", n.channel},       {"title", n.title},           {"text", n.text},
            {"small_icon", n.small_icon}, {"large_icon", n.large_icon}, {"fire_time", format_local_time(n.fire_time)}};
}

}  // namespace

NotificationService::NotificationService(fs::path folder, Log& log) : folder_(std::move(folder)), log_(log) { load(); }

// An empty path means no storage; load() and save() both return early on it.
fs::path NotificationService::file() const { return folder_.empty() ? fs::path{} : folder_ / kFileName; }

// The pointer leads into channels_, so it must not be kept across a registration.
const Channel* NotificationService::channel(const std::string& id) const {
    for (const auto& c : channels_)
        if (c.id == id) return &c;
    return nullptr;
}

void NotificationService::register_channel(const Channel& c) {
    log_.debug(fmt::format("notification channel registered: id \"{}\", name \"{}\", description \"{}\", importance {}",
                           c.id, c.name, c.description, c.importance));
    bool replaced = false;
    for (auto& known : channels_)
        if (known.id == c.id) {
            // Replaced in place, so notifications already waiting on this id are shown with the
            // new details.
            known = c;
            replaced = true;
        }
    if (!replaced) channels_.push_back(c);
    save();
}

void NotificationService::schedule(const Notification& n) {
    // Logged before the channel check, so a dropped request appears in the log too.
    log_.debug(fmt::format(
        "notification scheduled on channel \"{}\": title \"{}\", text \"{}\", small icon \"{}\", large icon "
        "\"{}\", fires at {} local time",
        n.channel, n.title, n.text, n.small_icon, n.large_icon, format_local_time(n.fire_time)));
    if (!channel(n.channel)) {
        // As a phone does: a notification on a channel never registered is not shown.
        log_.warning(fmt::format("notification channel \"{}\" is not registered; the notification is dropped",
                                 n.channel));
        return;
    }
    scheduled_.push_back(n);
    save();
}

void NotificationService::poll(const LocalDateTime& now) {
    if (!presenter_) return;
    bool changed = false;
    for (std::size_t i = 0; i < scheduled_.size();) {
        if (!due(scheduled_[i].fire_time, now)) {
            ++i;
            continue;
        }
        // Copied because the erase destroys the element. The index then stays put, as the next
        // entry slides into its place: with entries 0 and 1 both due, the second is also handled
        // at index 0.
        const Notification n = scheduled_[i];
        scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        // A schedule read from disk may name a channel the file lacks; such an entry leaves the
        // schedule unshown.
        if (const Channel* c = channel(n.channel)) presenter_->show(*c, n);
    }
    if (changed) save();
}

void NotificationService::load() {
    const fs::path path = file();
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return;
    try {
        const json doc = json::parse(read_data_file(path, kMaxScheduleBytes));
        // Filled aside first, so a missing key or bad time in the last entry throws before either
        // member changes and no half-read schedule is kept.
        std::vector<Channel> channels;
        std::vector<Notification> scheduled;
        for (const auto& c : doc.at("channels"))
            channels.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                                c.at("description").get<std::string>(), c.at("importance").get<int>()});
        for (const auto& n : doc.at("scheduled"))
            scheduled.push_back({n.at("channel").get<std::string>(), n.at("title").get<std::string>(),
                                 n.at("text").get<std::string>(), n.at("small_icon").get<std::string>(),
                                 n.at("large_icon").get<std::string>(),
                                 parse_local_time(n.at("fire_time").get<std::string>())});
        channels_ = std::move(channels);
        scheduled_ = std::move(scheduled);
    } catch (const std::exception& e) {
        std::string error;
        // The next save() renames over this path and would replace the unreadable file if it were
        // still there.
        const auto moved = move_aside(path, local_time_stamp(), error);
        if (moved)
            log_.warning(
                fmt::format("the notification schedule {} cannot be read ({}); it was moved aside to {} and the "
                            "schedule starts empty",
                            path.string(), e.what(), moved->filename().string()));
        else
            log_.warning(
                fmt::format("the notification schedule {} cannot be read ({}) nor moved aside ({}); the schedule "
                            "starts empty",
                            path.string(), e.what(), error));
    }
}

void NotificationService::save() {
    const fs::path path = file();
    if (path.empty()) return;
    // Both arrays are created up front because load() demands both keys, even when there is
    // nothing to list.
    json doc{{"channels", json::array()}, {"scheduled", json::array()}};
    for (const auto& c : channels_) doc["channels"].push_back(to_json(c));
    for (const auto& n : scheduled_) doc["scheduled"].push_back(to_json(n));
    // Written beside and renamed over, so a crash leaves the old schedule or the new one.
    fs::path temp = path;
    temp += ".new";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1) << '\n';
        // Flushed so that a write error such as a full disk shows in the stream state while the
        // old file is still untouched.
        out.flush();
        if (!out) {
            log_.warning(fmt::format("the notification schedule cannot be written to {}", temp.string()));
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        log_.warning(fmt::format("the notification schedule cannot be saved as {}: {}", path.string(), ec.message()));
        fs::remove(temp, ec);
        return;
    }
    sync_directory(folder_);
}

}  // namespace korvalin::notify
