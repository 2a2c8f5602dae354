// The sound settings' two rules that scenario scripts cannot reach exactly:
// the 0.1 line compared on the stored single-precision value, and volumes
// in a damaged save that are not numbers at all.
#include <cmath>
#include <limits>

#include "flow/flow_fixture.h"
#include "progress/keys.h"
#include "shell/stored_volume.h"

namespace korvalin::test {
namespace {

TEST(RestoreLine, TheStoredFloatIsComparedAsItWidens) {
    struct Case {
        float volume;
        bool kept;
    };
    const Case cases[] = {
        {0.1f, true},  // 0.100000001490116 as a double
        {std::nextafter(0.1f, 0.0f), false},
        {std::nextafter(0.1f, 1.0f), true},
        {0.05f, false},
        {0.0f, false},
        {1.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(worth_restoring(c.volume), c.kept) << c.volume;
}

class StoredVolumeTest : public FlowTest {
protected:
    int warnings_about(const std::string& key) {
        int n = 0;
        for (const std::string& line : engine().log().lines()) n += line.find('"' + key + '"') != std::string::npos;
        return n;
    }
};

TEST_F(StoredVolumeTest, ANumberThatIsNoNumberKeepsTheReadersValueAndIsMendedOnce) {
    engine().log().set_echo(false);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    store().WriteFloat(keys::Volume, values[0]);
    store().WriteFloat(keys::MusicVol, values[1]);
    float volume = 1, music = 0.5f;
    read_volume(store(), engine().log(), keys::Volume, volume);
    read_volume(store(), engine().log(), keys::MusicVol, music);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(music, 1.0f);  // infinity is beyond the top: clamped
    EXPECT_EQ(store().ReadFloat(keys::Volume), 1.0f);
    EXPECT_EQ(store().ReadFloat(keys::MusicVol), 1.0f);
    // The next scene's reader finds a sound value and says nothing more.
    float again = 0.3f;
    read_volume(store(), engine().log(), keys::Volume, again);
    EXPECT_EQ(again, 1.0f);
    EXPECT_EQ(warnings_about("Volume"), 1);
    EXPECT_EQ(warnings_about("MusicVol"), 1);
}

TEST_F(StoredVolumeTest, AVolumeInRangeIsTakenAsItIsAndAnAbsentOneLeavesTheField) {
    store().WriteFloat(keys::Volume, 0.1f);
    float volume = 1, music = 0.5f;
    read_volume(store(), engine().log(), keys::Volume, volume);
    read_volume(store(), engine().log(), keys::MusicVol, music);
    EXPECT_EQ(volume, 0.1f);
    EXPECT_EQ(music, 0.5f);
    EXPECT_FALSE(store().Exists(keys::MusicVol));
    EXPECT_EQ(warnings_about("Volume"), 0);
}

}  // namespace
}  // namespace korvalin::test
