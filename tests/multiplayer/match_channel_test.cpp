// The numbered-message bookkeeping the match components share.
#include <gtest/gtest.h>

#include "battle/object_names.h"
#include "multiplayer/match_channel.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvalin::test {
namespace {

TEST(MatchChannelTest, SequencesRiseAndOnlyANewerOneIsTaken) {
    MatchChannel channel;
    EXPECT_EQ(channel.next_sequence(), 1u);
    EXPECT_EQ(channel.next_sequence(), 2u);
    EXPECT_EQ(channel.sent(), 2u);
    // Numbers handed out for sending do not count as taken: two were issued above, yet 1 still
    // passes as newer.
    EXPECT_TRUE(channel.newer(1));
    // Taking 5 without 1 to 4 is allowed, so gaps are fine; from then on only numbers above 5
    // pass.
    channel.take(5);
    EXPECT_FALSE(channel.newer(5)) << "a replay";
    EXPECT_FALSE(channel.newer(4)) << "out of order";
    EXPECT_TRUE(channel.newer(6));
}

TEST(MatchChannelTest, ADropIsCountedAndSaysWhy) {
    Log log;
    log.set_echo(false);
    MatchChannel channel;
    channel.drop(log, "a shot that does not decode");
    channel.drop(log, "a shot replayed or out of order");
    EXPECT_EQ(channel.dropped(), 2);
    // The count covers drops for every reason and already includes the one being logged, so the
    // second line says 2.
    EXPECT_EQ(log.lines().back(), "match message dropped: a shot replayed or out of order (2 dropped)");
}

TEST(MatchChannelTest, APayloadIsTheSequenceLittleEndianThenOneBytePerNumber) {
    // Four different bytes make a swapped order visible: the lowest, 4, comes first. 255 is the
    // largest number one byte can carry.
    const std::vector<std::uint8_t> p = MatchChannel::payload(0x01020304u, {5, 0, 255});
    EXPECT_EQ(p, (std::vector<std::uint8_t>{4, 3, 2, 1, 5, 0, 255}));
    EXPECT_EQ(MatchChannel::sequence_of(p), 0x01020304u);
}

TEST(MatchChannelTest, AFloorsNumberComesFromItsNameWithinTheTower) {
    Engine engine{EngineConfig{}};
    GameObject& own = engine.create_object(names::PlayerFloor(3));
    GameObject& copy = engine.create_object(names::EnemyFloor(5));
    // The object exists under a sixth floor's name, so the 0 expected below comes from the floor
    // limit, not from a missing object.
    GameObject& beyond = engine.create_object(names::EnemyFloor(6));
    EXPECT_EQ(match_floor_number(own, names::PlayerFloor), 3);
    // 0 means no match, which is unambiguous as long as floors count from 1.
    EXPECT_EQ(match_floor_number(own, names::EnemyFloor), 0) << "another tower's name";
    EXPECT_EQ(match_floor_number(copy, names::EnemyFloor), 5);
    EXPECT_EQ(match_floor_number(beyond, names::EnemyFloor), 0) << "no sixth floor";
}

}  // namespace
}  // namespace korvalin::test
