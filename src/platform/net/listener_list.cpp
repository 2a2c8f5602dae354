/*
 * Keeps listener pointers in order of adding, without duplicates, and lets reports nest by
 * counting their depth.
 */
#include "platform/net/listener_list.h"

#include <algorithm>

namespace korvalin::net {

void ListenerList::add(RoomListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void ListenerList::remove(RoomListener& listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it == listeners_.end()) return;
    if (depth_ > 0) {
        *it = nullptr;  // compacted when the outermost dispatch ends
    } else {
        listeners_.erase(it);
    }
}

void ListenerList::notify(const std::function<void(RoomListener&)>& call) {
    ++depth_;
    const std::size_t count = listeners_.size();
    // An index survives the reallocation that an add() inside call can cause, where an iterator
    // would not; count keeps the walk short of the newcomer.
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i)
        if (RoomListener* listener = listeners_[i]) call(*listener);
    if (--depth_ == 0) std::erase(listeners_, nullptr);
}

}  // namespace korvalin::net
