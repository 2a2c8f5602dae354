#pragma once
// The lobby's room list. Each update of the service's list refreshes the
// entries: a room seen for the first time is listed only while it is
// visible and not full; an entry already listed stays, even full or hidden,
// until its room is missing from an update.
#include <vector>

#include "multiplayer/room_access.h"
#include "multiplayer/room_listing.h"

namespace korvalin {

class ShowRooms : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "ShowRooms";

    TemplateRef _roomListing;                           // the entry template (a button with a RoomListing)
    std::vector<Ref<RoomListing>> _roomListingButtons;  // the entries shown, in order of creation
    float spacing = 64;                                 // distance between two entries, downward

    void Awake() override;

    void RoomReceived(const net::RoomInfo& room);
    void RemoveOldRooms();

    void on_room_list_update(const std::vector<net::RoomInfo>& rooms) override;

private:
    void lay_out();
};

}  // namespace korvalin
