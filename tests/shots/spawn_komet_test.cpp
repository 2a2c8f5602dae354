// The comet shower: one comet a second from a drawn drop place, removal
// `Zeit` + 5 s after creation, the player's duration upgrade, and the data
// it needs at load.
#include "battle/spawn_komet.h"
#include "progress/keys.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

class SpawnKometTest : public ShotsTest {
protected:
    // Runs a shower to its end, counting the comets it drops.
    struct Outcome {
        // Distinct comets by object id, so one that stays in the world for many frames counts
        // once.
        std::size_t comets;
        // Seconds from creation to removal, not a game time. A shower that never goes leaves about
        // 30 here, which fails the near checks.
        double removed_at;
        float zeit;
    };
    Outcome run_shower(const std::string& name) {
        frame();
        const double created = now();
        GameObject& shower = make(name, {0, 0, -25});
        // Turns empty once the shower is gone and so ends the loop; `shower` and `s` must not be
        // used after that, which is why Zeit is copied first.
        const ObjectRef ref = shower.ref();
        const SpawnKomet& s = *shower.get<SpawnKomet>();
        const float zeit = s.Zeit;
        Sightings comets = Sightings::named(s.KometObj.name);
        watch(comets);
        while (ref && now() < created + 30) frame();
        // The watch list holds a bare pointer to this local, so it has to go before the function
        // returns.
        unwatch(comets);
        return {comets.count(), now() - created, zeit};
    }
};

// Removal falls at 5.5 + 5 = 10.5 s, so the drops at 1 to 10 s make ten. An unset upgrade gives
// 5.5 s, not the 5 s of a stored fill of 0.
TEST_F(SpawnKometTest, ThePlayersShowerWithoutUpgradeDropsTenComets) {
    const Outcome o = run_shower("KometShower");
    EXPECT_FLOAT_EQ(o.zeit, 5.5f);
    EXPECT_EQ(o.comets, 10u);
    EXPECT_NEAR(o.removed_at, 10.5, kFrameSlack);
}

struct Upgrade {
    float fill;
    float zeit;
    std::size_t fewest, most;
};

class SpawnKometUpgrade : public SpawnKometTest, public ::testing::WithParamInterface<Upgrade> {};

// The expected times follow 5 + 5 * fill: 0.4 gives 7 s, removal at 12 s, and 11 or 12 comets.
TEST_P(SpawnKometUpgrade, TheFillSetsTheShowerTime) {
    // Has to be stored before the shower is made, since run_shower reads Zeit before another frame
    // runs.
    store().WriteFloat(keys::ItemUpgrade("9b"), GetParam().fill);
    const Outcome o = run_shower("KometShower");
    EXPECT_FLOAT_EQ(o.zeit, GetParam().zeit);
    EXPECT_GE(o.comets, GetParam().fewest);
    EXPECT_LE(o.comets, GetParam().most);
    EXPECT_NEAR(o.removed_at, GetParam().zeit + 5, kFrameSlack);
}

// At a fill of 1 a comet falls due at the very moment of removal: it may or may not appear.
INSTANTIATE_TEST_SUITE_P(Fills, SpawnKometUpgrade,
                         ::testing::Values(Upgrade{0, 5, 9, 10}, Upgrade{0.4f, 7, 11, 12}, Upgrade{1, 10, 14, 15}));

// The full upgrade would give 10 s if it applied; 0.1 + 5 = 5.1 s leaves room for the drops at 1
// to 5 s only.
TEST_F(SpawnKometTest, TheEnemysShowerKeepsItsTemplateTimeWhateverTheUpgrade) {
    store().WriteFloat(keys::ItemUpgrade("9b"), 1);
    const Outcome o = run_shower("MeteorShower");
    EXPECT_FLOAT_EQ(o.zeit, 0.1f);
    EXPECT_EQ(o.comets, 5u);
    EXPECT_NEAR(o.removed_at, 5.1, kFrameSlack);
}

TEST_F(SpawnKometTest, EachCometFallsFromTheDrawnPlace) {
    frame();
    GameObject& shower = make("KometShower", {0, 0, -25});
    SpawnKomet& s = *shower.get<SpawnKomet>();
    Sightings comets = Sightings::named("Komet");
    watch(comets);
    // Queued before the first frame of the shower, in an order that uses each of the five places
    // once and differs from the list order. It must stay equal to `order` below.
    for (int a : {4, 0, 2, 3, 1}) engine().random().queue(a);
    run_for(5.5);
    ASSERT_EQ(comets.count(), 5u);
    const int order[] = {4, 0, 2, 3, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        const Vec3 place = s.Spawnpoint[static_cast<std::size_t>(order[i])]->position();
        EXPECT_FLOAT_EQ(comets.positions[i].x, place.x) << i;
        EXPECT_FLOAT_EQ(comets.positions[i].y, place.y) << i;
        EXPECT_FLOAT_EQ(comets.rotations[i], 0);
        // The shower is made after one frame, so comet 0 is due at 1 s plus that frame.
        EXPECT_NEAR(comets.times[i], static_cast<double>(i + 1) + kFrame, kFrameSlack) << "one a second";
    }
    EXPECT_FALSE(engine().random().take_error()) << "each place is drawn from 0 to 4";
}

TEST_F(SpawnKometTest, AShowerWithoutItsFiveDropPlacesOrItsCometIsRefused) {
    struct Bad {
        const char* fields;
        const char* message;
    };
    // Each case has one defect, so the message shows which check refused it.
    const Bad cases[] = {
        {R"("KometObj": "Komet", "Spawnpoint": ["Shower/A", "Shower/B", "Shower/C", "Shower/D"])", "5 drop places"},
        {R"("Spawnpoint": ["Shower/A", "Shower/B", "Shower/C", "Shower/D", "Shower/E"])", "comet template"},
    };
    for (const Bad& c : cases) {
        // The fields are spliced in after the type and its comma. All five children exist in both
        // cases, so the short list is the only thing wrong with the first.
        const std::string scene =
            std::string(R"([{"name": "Shower", "components": [{"type": "SpawnKomet", )") + c.fields +
            R"(}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}, {"name": "E"}]}])";
        try {
            parse(scene);
            ADD_FAILURE() << "accepted: " << c.fields;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace korvalin::test
