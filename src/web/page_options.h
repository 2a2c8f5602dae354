#pragma once
// The browser game's options, read from the page address's query:
//   ?autoplay&level=3&seed=7&scene=Menu&frames=600&stats&server=HOST:PORT&room=NAME
// A name without a value is a switch; unknown names are ignored so that an
// address shared with extra parameters still opens the game.
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace korvalin::web {

struct PageOptions {
    GameOptions game;
    bool frame_stats = false;           // ?stats: each frame's time kept in /frame-stats.txt
    std::vector<std::string> problems;  // one line per value that was not understood
};

// `query` with or without its leading '?'. The two-player mode's room
// service is the one `server=HOST:PORT` names (without a port, the WebSocket
// door's usual one), else the host that served the page, `page_host`, on
// that port (this machine when the page has no host, as from a file).
PageOptions read_page_options(std::string_view query, std::string_view page_host = {});

}  // namespace korvalin::web
