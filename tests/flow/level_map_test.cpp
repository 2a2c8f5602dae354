// The level map: which buttons are open, what they show, what a tap loads,
// and where the map opens.
#include "battle/levels.h"
#include "battle/view_level.h"
#include "flow/flow_fixture.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "progress/keys.h"

namespace korvalin::test {
namespace {

constexpr Color kOpenNumber{90, 58, 16, 255};

class LevelMapTest : public FlowTest {
protected:
    struct Button {
        Levels* levels;
        Image* image;
        Text* number;
        GameObject* lock;
        std::vector<GameObject*> stars;
    };
    // Makes a button that has not had its first frame. A test writes the save, calls this and then
    // runs a frame, in which the button takes its state from the save.
    Button button(int id) {
        GameObject& o = make("Level " + std::to_string(id));
        Button b;
        b.image = &add<Image>(o);
        b.number = &add<Text>(o);
        b.number->color = kOpenNumber;
        add<AudioSource>(o);
        b.lock = &make("Schloss", &o);
        // The lock and the stars start hidden, so one that is visible later was shown by the
        // button itself.
        b.lock->set_active(false);
        b.levels = &add<Levels>(o);
        b.levels->LevelID = id;
        b.levels->Audio = ref_to<AudioSource>(o);
        for (int i = 0; i < 3; ++i) {
            b.stars.push_back(&make("Star" + std::to_string(i), &o));
            b.stars.back()->set_active(false);
            b.levels->Stars.push_back(b.stars.back()->ref());
        }
        return b;
    }
};

TEST_F(LevelMapTest, WithLevelFourWonTheButtonsOfLevelsOneToFiveAreOpen) {
    store().WriteInt(keys::Level, 4);
    std::vector<Button> buttons;
    for (int id = 1; id <= 8; ++id) buttons.push_back(button(id));
    frames(1);
    for (const Button& b : buttons) {
        const int id = b.levels->LevelID;
        SCOPED_TRACE(id);
        // The level after the last one won is open too: with 4 saved, 4 + 1 = 5 is the highest
        // open button and 6 to 8 stay locked.
        const bool open = id <= 5;
        EXPECT_EQ(b.levels->locked(), !open);
        EXPECT_EQ(b.lock->active_self(), !open);
        const Color tint = open ? Color{255, 255, 255, 255} : Color{94, 91, 91, 168};
        EXPECT_EQ(b.image->color, tint);
        EXPECT_EQ(b.number->color, open ? kOpenNumber : Levels::kLockedNumber) << "a locked number is drawn light";
    }
}

TEST_F(LevelMapTest, ALockedButtonIgnoresTapsAndAnOpenOneLoadsItsLevel) {
    store().WriteInt(keys::Level, 0);
    Button open = button(1);
    Button locked = button(2);
    frames(1);
    locked.levels->LoadLevel();
    EXPECT_FALSE(engine().scenes().loading());
    EXPECT_EQ(locked.levels->object().get<AudioSource>()->plays(), 0u);
    open.levels->LoadLevel();
    // The sound is counted before the next frame, because that frame changes the scene and the
    // button goes with the old one.
    EXPECT_EQ(open.levels->object().get<AudioSource>()->plays(), 1u);
    frames(1);
    EXPECT_EQ(engine().scenes().active_name(), "Level1");
}

TEST_F(LevelMapTest, AButtonShowsItsLevelsBestStars) {
    struct Case {
        int saved;  // -1: no key
        int shown;
    };
    // A saved number outside 1 to 3 shows no star at all: 4 is not cut down to 3.
    const Case cases[] = {{-1, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        store().Erase(keys::Stars(1));
        if (c.saved >= 0) store().WriteInt(keys::Stars(1), c.saved);
        Button b = button(1);
        frames(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b.stars[static_cast<std::size_t>(i)]->active_self(), i < c.shown) << i;
        engine().world().destroy(b.levels->object());
        frames(1);
    }
}

TEST_F(LevelMapTest, TheMapOpensWithTheNextLevelInViewFromLevelThreeOn) {
    struct Case {
        int level;  // -1: no key
        float height;
    };
    // No level in the cases leads to this height, so finding it again proves that the map was not
    // moved.
    const float kept = 1234.5f;
    // From level 3 on the height is 3506.281 - 75 * level + 70. Level 3 gives 3351.281, level 10
    // gives 2826.281, and level 50 goes below zero to -173.719. With no key or a lower level the
    // map stays where the scene put it.
    const Case cases[] = {{-1, kept},
                          {0, kept},
                          {2, kept},
                          {3, 3506.281f - 225 + 70},
                          {10, 3506.281f - 750 + 70},
                          {50, 3506.281f - 3750 + 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        store().Erase(keys::Level);
        if (c.level >= 0) store().WriteInt(keys::Level, c.level);
        GameObject& map = make("Map");
        map.local().position = {-40, kept, 0};
        add<ViewLevel>(map);
        frames(1);
        EXPECT_FLOAT_EQ(map.local().position.y, c.height);
        // Only the height follows the level; the sideways position has to survive.
        EXPECT_FLOAT_EQ(map.local().position.x, -40);
        engine().world().destroy(map);
        frames(1);
    }
}

}  // namespace
}  // namespace korvalin::test
