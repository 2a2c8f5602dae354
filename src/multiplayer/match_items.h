#pragma once
// The item bar in a match. The bar is the level's; this component, on the
// bar's object, decides where its items act and plays every use on both
// devices. Both devices show the same world (the first player's tower on the
// left), so a use is played at the same place on each:
// - an item aimed at the opponent (Freeze, Fire, Poison, Lightning,
//   Geschenk, Tornado, Komet) is shown on this device over the opponent's
//   copy, which takes no damage, and is sent; the opponent's device plays it
//   on its own floor, whose floor health decides the damage there;
// - Heal and Shield act on the own floor here and are shown on the other
//   device's copy of it.
// A use that is not about the sender's tower, does not decode, is not newer
// than the last, or names a floor that has fallen is dropped and counted,
// and plays nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/items_level.h"
#include "multiplayer/match_channel.h"
#include "multiplayer/room_access.h"

namespace korvalin {

class TowerSync;

class MatchItems : public RoomListeningComponent, public ItemBarArena {
public:
    static constexpr std::string_view kTypeName = "MatchItems";
    static constexpr std::uint8_t kItemCode = 7;

    Ref<TowerSync> Sync;       // the match's towers (on the match object)
    TemplateRef TornadoLinks;  // a tornado that flies to the left tower (the bar's flies right)
    TemplateRef KometGegen;    // a comet shower whose comets burst on this device's own floors

    void Awake() override;
    void Start() override;
    void on_match_message(const net::MatchMessage& message) override;

    GameObject* opponent_floor(const std::string& name) const override;
    bool use(int item, GameObject* floor) override;

    int uses_sent() const { return static_cast<int>(channel_.sent()); }
    int uses_played() const { return played_; }
    int dropped() const { return channel_.dropped(); }

    // A use as it travels: the sequence, the item, the floor it was used on
    // (the sender's own for Heal and Shield, the receiver's for the others,
    // 0 for Tornado and Komet) and, for Tornado and Lightning, the sender's
    // damage upgrade in hundredths.
    struct Use {
        std::uint32_t sequence = 0;
        int item = 0;      // 0-8
        int floor = 0;     // 0-5
        int strength = 0;  // 0-100
    };
    static std::vector<std::uint8_t> encode(const Use& use);
    static std::optional<Use> decode(const std::vector<std::uint8_t>& payload);

    // The mean x of the drop places that still exist; none when none does.
    static std::optional<float> centre_of_live(const std::vector<ObjectRef>& points);

private:
    bool in_match() const;
    int opponent_actor() const;
    int other_than(int actor) const;
    int strength_of(int item) const;
    void mirror_markers_for_the_right_side();
    // Plays `item` on `floor` (null for Tornado and Komet) against the tower of `target_actor`.
    void play(int item, GameObject* floor, int target_actor);
    void play_at_once(int item, int target_actor);
    void take_opponent_strength(int item, int strength);
    void drop(const char* why);

    MatchChannel channel_;  // sequences sent and taken, messages dropped
    int played_ = 0;
};

}  // namespace korvalin
