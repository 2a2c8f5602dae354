#pragma once
// Shows notifications through the desktop's notification service (libnotify,
// the freedesktop.org notification protocol). Where the machine has no
// session bus or no notification daemon it shows nothing and says so once in
// the log.
#include <filesystem>
#include <memory>

#include "platform/notify/notifier.h"

namespace korvalin {
class Log;
}

namespace korvalin::notify {

// `icons`: the folder whose NAME.svg files stand for the icon names.
std::unique_ptr<Presenter> make_desktop_presenter(const std::filesystem::path& icons, Log& log);

}  // namespace korvalin::notify
