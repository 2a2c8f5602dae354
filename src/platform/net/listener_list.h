#pragma once
// The listeners of a client. Dispatch walks the list as it was when the
// report began; a listener removed meanwhile is skipped, one added waits
// for the next report.
#include <functional>
#include <vector>

#include "platform/net/room_listener.h"

namespace korvalin::net {

class ListenerList {
public:
    void add(RoomListener& listener);
    void remove(RoomListener& listener);
    void notify(const std::function<void(RoomListener&)>& call);

private:
    std::vector<RoomListener*> listeners_;  // not owned; null marks one removed during dispatch
    int depth_ = 0;
};

}  // namespace korvalin::net
