// The small menu components: the what's-new panel, the panel toggles, the
// maker's pages, the selectable highlight, the swipe and the back key.
#include "flow/flow_fixture.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "progress/keys.h"
#include "shell/about_us.h"
#include "shell/auswaehlen.h"
#include "shell/buttons.h"
#include "shell/level_anim_haupt_m.h"
#include "shell/links.h"
#include "shell/maker_pages.h"
#include "shell/quit_on_escape_or_back.h"
#include "shell/szenen.h"
#include "shell/whats_new.h"

namespace korvalin::test {
namespace {

using PanelsTest = FlowTest;

// Both passes share one store. The first finds no New key, so the panel opens and the key is
// written as true; the second finds the key and leaves the panel shut.
TEST_F(PanelsTest, WhatsNewShowsOnTheFirstVisitOnly) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        GameObject& panel = make("Panel");
        // Starting hidden, the panel can only be active after the frame because WhatsNew opened
        // it.
        panel.set_active(false);
        GameObject& holder = make("Holder");
        auto& news = add<WhatsNew>(holder);
        news.Obj = panel.ref();
        frames(1);
        EXPECT_EQ(panel.active_self(), visit == 1);
        EXPECT_TRUE(store().Exists(keys::New));
        EXPECT_TRUE(store().ReadBool(keys::New));
        news.Close();
        EXPECT_FALSE(panel.active_self());
        // Each visit builds its own panel and holder. The old pair is destroyed and a frame run,
        // so that the second visit begins with a component that has not started yet.
        engine().world().destroy(holder);
        engine().world().destroy(panel);
        frames(1);
    }
}

// AboutUs.Auswaehlen and Buttons.Link behave alike: open, close, click each time.
struct ToggleCase {
    // Serves as trace text, as the object's name and as the key by which the loop picks the
    // component to add.
    const char* name;
    // Lambdas without captures convert to plain function pointers. They use the result of get
    // unchecked, so the matching component must be on the object before either is called.
    void (*toggle)(GameObject&);
    // Reads 1 for open and 0 for closed; the two components keep this under different field names.
    int (*state)(GameObject&);
};

TEST_F(PanelsTest, PanelTogglesOpenAndCloseWithAClickEachTime) {
    const ToggleCase cases[] = {
        {"AboutUs", [](GameObject& o) { o.get<AboutUs>()->Auswaehlen(); },
         [](GameObject& o) { return o.get<AboutUs>()->Ja; }},
        {"Buttons", [](GameObject& o) { o.get<Buttons>()->Link(); },
         [](GameObject& o) { return o.get<Buttons>()->LinkInt; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = make(c.name);
        auto& anim = add<Animator>(o);
        auto& click = add<AudioSource>(o);
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        if (std::string_view(c.name) == "AboutUs") {
            auto& about = add<AboutUs>(o);
            about.Anim = ref_to<Animator>(o);
            about.Audio = ref_to<AudioSource>(o);
        } else {
            auto& links = add<Buttons>(o);
            links.Anim = ref_to<Animator>(o);
            links.Audio = ref_to<AudioSource>(o);
        }
        frames(1);
        // Closing clicks as well as opening, so the play count goes 1, 2 while the state goes 1,
        // 0.
        c.toggle(o);
        EXPECT_EQ(c.state(o), 1);
        EXPECT_TRUE(anim.GetBool("1"));
        EXPECT_EQ(click.plays(), 1u);
        c.toggle(o);
        EXPECT_EQ(c.state(o), 0);
        EXPECT_FALSE(anim.GetBool("1"));
        EXPECT_EQ(click.plays(), 2u);
    }
}

TEST_F(PanelsTest, EveryLinkOpensTheAddressOfItsSetting) {
    struct Case {
        const char* op;
        const char* url;
    };
    const Case cases[] = {
        {"PrivacyPolicy", "https://maker.test/privacy"},
        {"TermsAndConditions", "https://maker.test/terms"},
        {"Twitter", "https://maker.test/twitter"},
        {"Insta", "https://maker.test/instagram"},
        {"Website", "https://maker.test/"},
        {"Itch", "https://maker.test/itch"},
    };
    GameObject& o = make("Panel");
    add<AboutUs>(o);
    add<Links>(o);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Both components sit on one object and invoke picks one by its name, so each operation
        // has to be sent to the component that has it.
        const bool about = std::string_view(c.op) == "PrivacyPolicy" || std::string_view(c.op) == "TermsAndConditions";
        ASSERT_TRUE(engine().invoke(o, about ? "AboutUs" : "Links", c.op, {}));
        // Calling back() on an empty list is undefined, hence the ASSERT. The list grows with each
        // case, so only its last entry belongs to the current one.
        ASSERT_FALSE(engine().services().app.opened_urls().empty());
        EXPECT_EQ(engine().services().app.opened_urls().back(), c.url);
    }
}

TEST_F(PanelsTest, ALinkWithoutAnAddressOpensNothingAndWarns) {
    GameObject& o = make("Panel");
    auto& links = add<Links>(o);
    links.GooglePlay();  // the fixture settings leave this one out
    EXPECT_TRUE(engine().services().app.opened_urls().empty());
}

// links.json with addresses a browser page must never be sent to.
class UnsafeLinksTest : public FlowTest {
protected:
    // The folder is joined to the path by literal concatenation, so the macro must expand to a
    // string literal.
    UnsafeLinksTest() : FlowTest(KORVALIN_FLOW_FIXTURES "/../unsafe_links") {}
};

// A refused address is no failed call: invoke returns true for all seven operations, and the
// refusal shows only in the list of opened addresses.
TEST_F(UnsafeLinksTest, OnlyHttpAndHttpsAddressesAreOpened) {
    GameObject& o = make("Panel");
    add<AboutUs>(o);
    add<Links>(o);
    for (const char* op : {"Twitter", "Insta", "Website", "Itch", "GooglePlay"})
        ASSERT_TRUE(engine().invoke(o, "Links", op, {})) << op;
    for (const char* op : {"PrivacyPolicy", "TermsAndConditions"}) ASSERT_TRUE(engine().invoke(o, "AboutUs", op, {}));
    // The whole list is compared, so its order counts too. The scheme is matched without regard to
    // case, yet the address is handed on as written.
    const std::vector<std::string> opened = {"HTTPS://maker.test/", "http://maker.test/itch"};
    EXPECT_EQ(engine().services().app.opened_urls(), opened);
}

// To pass, an address needs http or https in any case, then "://", then a host that is not empty.
// A blank or a line break anywhere fails it, even in front of the scheme.
TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"https://maker.test/", true},
        {"http://maker.test/page?x=1#top", true},
        {"HtTpS://maker.test", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JAVASCRIPT:alert(1)", false},
        {"data:text/html,hi", false},
        {"https:maker.test", false},
        {"https://", false},
        {"https:///path", false},
        {" https://maker.test/", false},
        {"https://maker.test/\nX", false},
        {"https://maker.test/a b", false},
        {"ftp://maker.test/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_web_address(c.address), c.web) << c.address;
    // The length is given because a view built from the pointer alone would end at the NUL and see
    // a good address. The address has 19 characters, so 20 takes in the NUL and leaves out the x.
    EXPECT_FALSE(is_web_address(std::string_view("https://maker.test/\0x", 20))) << "an embedded NUL";
}

// Ja goes from 0, too early, to 1, ready, to 2, played; only a swipe at 1 sets the animator's
// bool.
TEST_F(PanelsTest, SwipePlaysOnlyAfterHalfASecondAndOnlyOnce) {
    GameObject& o = make("Swipe");
    auto& anim = add<Animator>(o);
    auto& swipe = add<LevelAnimHauptM>(o);
    swipe.anim = ref_to<Animator>(o);
    frames(1);
    run_for(0.45);
    swipe.Swipe();
    EXPECT_EQ(swipe.Ja, 0);
    EXPECT_FALSE(anim.GetBool("1"));
    // These 0.05 s cross the half second. Ja then reads 1 and not 2, which shows that the early
    // swipe was dropped and not kept for later.
    run_for(0.05);
    EXPECT_EQ(swipe.Ja, 1);
    swipe.Swipe();
    EXPECT_EQ(swipe.Ja, 2);
    EXPECT_TRUE(anim.GetBool("1"));
    anim.SetBool("1", false);  // so that a second play would show
    swipe.Swipe();
    EXPECT_FALSE(anim.GetBool("1"));
    EXPECT_EQ(swipe.Ja, 2);
}

TEST_F(PanelsTest, SelectionSetsItsOwnAnimatorsBool) {
    GameObject& o = make("Choice");
    auto& anim = add<Animator>(o);
    auto& choice = add<Auswählen>(o);
    // No animator is assigned to the component, so it must find the one on its own object; the
    // frame lets it start before the first call.
    frames(1);
    choice.Auswaelen();
    EXPECT_TRUE(choice.Auswahl);
    EXPECT_TRUE(anim.GetBool("1"));
    choice.Abwaelen();
    EXPECT_FALSE(choice.Auswahl);
    EXPECT_FALSE(anim.GetBool("1"));
}

TEST_F(PanelsTest, TheBackKeyQuitsInTheFrameItWentDown) {
    GameObject& o = make("Quitter");
    add<QuitOnEscapeOrBack>(o);
    frames(3);
    EXPECT_FALSE(engine().services().app.quit_requested());
    // The three frames before show that nothing quits without the key. The press is queued before
    // the frame, which must react to it at once.
    engine().services().input.press_back();
    frames(1);
    EXPECT_TRUE(engine().services().app.quit_requested());
}

TEST_F(PanelsTest, QuitButtonClicksAndQuits) {
    GameObject& o = make("Menu");
    add<AudioSource>(o);
    auto& buttons = add<Szenen>(o);
    buttons.Audio = ref_to<AudioSource>(o);
    // No frame runs in this test, so the click and the quit request must both happen within the
    // call itself.
    buttons.Quit();
    EXPECT_TRUE(engine().services().app.quit_requested());
    EXPECT_EQ(o.get<AudioSource>()->plays(), 1u);
}

}  // namespace
}  // namespace korvalin::test
