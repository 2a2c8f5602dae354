/*
 * Keeps the entries in step with the service by mark and sweep: RoomReceived finds or makes the
 * entry of a reported room and sets its Updated flag, then RemoveOldRooms destroys the entries
 * without the flag and clears it on the rest. An update must therefore carry the whole list, since
 * a room left out of it loses its entry.
 */
#include "multiplayer/show_rooms.h"

#include <algorithm>

namespace korvalin {

void ShowRooms::Awake() { listen(); }

void ShowRooms::on_room_list_update(const std::vector<net::RoomInfo>& rooms) {
    for (const net::RoomInfo& room : rooms) RoomReceived(room);
    RemoveOldRooms();
}

void ShowRooms::RoomReceived(const net::RoomInfo& room) {
    RoomListing* entry = nullptr;
    for (const Ref<RoomListing>& listed : _roomListingButtons)
        if (listed && listed->RoomName == room.name) {
            entry = listed.get();
            break;
        }
    if (!entry) {
        if (!room.visible || room.player_count >= room.max_players) return;
        const Vec3 layout = _roomListing.blueprint ? _roomListing.blueprint->transform.position : Vec3{};
        ObjectRef made = instantiate(_roomListing, object().to_world(layout), 0, &object());
        GameObject* o = made.get();
        if (!o) return;
        o->local().position = layout;
        entry = o->get<RoomListing>();
        if (!entry) {
            log().warning("the room entry template has no RoomListing");
            // Otherwise the new object would stay under the list with no entry to track or remove
            // it by.
            destroy(*o);
            return;
        }
        _roomListingButtons.push_back(detail::make_ref<RoomListing>(made));
    }
    entry->SetRoomNameText(room.name);
    entry->Updated = true;
    lay_out();
}

void ShowRooms::RemoveOldRooms() {
    std::vector<Ref<RoomListing>> kept;
    for (const Ref<RoomListing>& listed : _roomListingButtons) {
        if (!listed) continue;
        if (listed->Updated) {
            listed->Updated = false;
            kept.push_back(listed);
        } else {
            destroy(listed->object());
        }
    }
    _roomListingButtons = std::move(kept);
    lay_out();
}

void ShowRooms::lay_out() {
    // The entries stand one under the other, in order of creation.
    const Vec3 first = _roomListing.blueprint ? _roomListing.blueprint->transform.position : Vec3{};
    float y = first.y;
    for (const Ref<RoomListing>& listed : _roomListingButtons) {
        if (!listed) continue;
        Vec3& p = listed->object().local().position;
        // Local positions, so the scrolling of the parent is left alone; with the template at y 0
        // and the default spacing, entries stand at 0, -64, -128.
        p = {first.x, y, first.z};
        y -= spacing;
    }
}

}  // namespace korvalin
