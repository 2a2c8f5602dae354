#pragma once
// Both towers on both devices. Each device publishes its own tower (floors
// and their materials, from its save) as a network object it owns; the
// other device builds a copy of it on the opponent's side, floors named
// "GegnerTurm1" upward. The owner alone decides its floors' damage: when an
// own floor falls, it tells the other device, which takes the same floor
// out of its copy. A message that is not from the copy's owner, is not
// about his tower, is malformed, or is not newer than the last one is
// dropped and counted, and changes nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "multiplayer/match_channel.h"
#include "multiplayer/room_access.h"

namespace korvalin {

class TowerSync : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "TowerSync";
    static constexpr std::uint8_t kFloorLostCode = 2;
    static constexpr std::uint8_t kReadyCode = 3;  // "I am in the match": answered with the tower
    static constexpr std::uint8_t kTowerCode = 4;  // a tower's description, about its object
    static constexpr std::string_view kTowerTemplate = "Tower";

    void Awake() override;
    void Update() override;

    void on_object_instantiated(const net::NetworkObject& object) override;
    void on_match_message(const net::MatchMessage& message) override;

    // An own floor ("Tower" + number) fell.
    void own_floor_lost(int number);

    net::ObjectId own_tower() const { return own_tower_; }
    net::ObjectId opponent_tower() const { return opponent_tower_; }
    int dropped() const { return channel_.dropped(); }

    // A tower as it travels: floors beyond the ground floor and the material of each.
    struct Description {
        int floors = 0;              // 0-4
        std::vector<int> materials;  // five entries, 0-7
    };
    static std::vector<std::uint8_t> encode(const Description& tower);
    static std::optional<Description> decode(const std::vector<std::uint8_t>& data);

private:
    Description saved_tower() const;
    void receive_tower(net::ObjectId id, int owner, const std::vector<std::uint8_t>& data);
    void build_copy(int owner, const Description& tower);
    void take_out_copy_floor(int number);
    void send_weapons(net::RoomClient& client, int to);
    void drop(const char* why);

    net::ObjectId own_tower_ = 0;
    net::ObjectId opponent_tower_ = 0;
    int opponent_ = 0;
    MatchChannel channel_;  // sequences sent and taken, messages dropped
};

}  // namespace korvalin
