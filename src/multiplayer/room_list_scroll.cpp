/*
 * Scrolls by shifting the list object's own local y. The offset is that y less the y stored in
 * Awake, so Awake must run with the list at its first place. Arrows, swipes and the per-frame
 * Update go through move_by, which clamps the offset to 0..overflow() and then sets the bar from
 * it.
 */
#include "multiplayer/room_list_scroll.h"

#include <algorithm>

#include "multiplayer/show_rooms.h"
#include "platform/media/shape.h"

namespace korvalin {

namespace {
// Reached from 30 rooms up with the default sizes. Track must not be smaller than this, as
// std::clamp needs its bounds in order.
constexpr float kShortestThumb = 28;
}

void RoomListScroll::Awake() {
    top_ = object().local().position.y;
    if (GameObject* thumb = Thumb.get()) thumb_home_ = thumb->local().position.y;
}

// Rooms come and go: a list that got shorter is pulled back into its bounds.
void RoomListScroll::Update() { move_by(0); }

void RoomListScroll::Up() { move_by(-Step); }
void RoomListScroll::Down() { move_by(Step); }
void RoomListScroll::Drag(float dy) { move_by(dy); }

float RoomListScroll::offset() const { return object().local().position.y - top_; }

int RoomListScroll::entries() const {
    const auto* list = object().get<ShowRooms>();
    if (!list) return 0;
    return static_cast<int>(std::count_if(list->_roomListingButtons.begin(), list->_roomListingButtons.end(),
                                          [](const Ref<RoomListing>& entry) { return static_cast<bool>(entry); }));
}

float RoomListScroll::overflow() const {
    const auto* list = object().get<ShowRooms>();
    if (!list) return 0;
    // Six rooms 64 apart take 384; less a Window of 284 that leaves 100 to scroll, while four
    // rooms (256) leave 0.
    return std::max(0.0f, static_cast<float>(entries()) * list->spacing - Window);
}

void RoomListScroll::move_by(float dy) {
    float& y = object().local().position.y;
    y = top_ + std::clamp(y - top_ + dy, 0.0f, overflow());
    show_bar();
}

void RoomListScroll::show_bar() {
    const bool none = entries() == 0;
    if (GameObject* empty = Empty.get(); empty && empty->active_self() != none) empty->set_active(none);
    const float most = overflow();
    if (GameObject* bar = Bar.get(); bar && bar->active_self() != (most > 0)) bar->set_active(most > 0);
    if (most <= 0) return;
    const float at = offset();
    if (UpArrow) UpArrow->interactable = at > 0;
    if (DownArrow) DownArrow->interactable = at < most;
    GameObject* thumb = Thumb.get();
    Shape* shape = thumb ? thumb->get<Shape>() : nullptr;
    if (!shape) return;
    // The thumb is to the track as the window is to the whole list.
    const float length = std::clamp(Track * Window / (Window + most), kShortestThumb, Track);
    shape->size.y = length;
    // With 100 to scroll, the thumb is 188 * 284 / 384, about 139, long and has 49 to travel: it
    // stands 24.5 above home at offset 0 and 24.5 below at 100.
    thumb->local().position.y = thumb_home_ + (Track - length) / 2 - (Track - length) * at / most;
}

}  // namespace korvalin
