// Taps, drags, typing and the back key reach the right controls.
#include <gtest/gtest.h>

#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/sdl/input_router.h"
#include "sdl/world_fixture.h"

namespace korvalin {
namespace {

// A control's bound calls land on this counter: each Play counts one.
struct InputRouterTest : testing::WorldFixture, ::testing::Test {
    // The engine comes from the WorldFixture base, which is constructed before the members, so the
    // router can take it here.
    InputRouter router{engine};
    GameObject& counters = engine.create_object("Counters");

    // Gives a test something to count with: plays() goes up by one for each bound call that
    // arrives. The counters hang under an object of their own, away from the canvas and its
    // controls.
    AudioSource& counter(const std::string& name) {
        GameObject& o = object(name, {0, 0, 0}, &counters);
        return engine.add_component<AudioSource>(o);
    }
    // Builds a button centred at the given place, with the same size for its rectangle and its
    // drawn shape. Size {80, 40} at x = 100 covers x from 60 to 140 and y from -20 to 20. The
    // click is bound by component and method name, as "AudioSource" and "Play".
    Button& button(GameObject& parent, const std::string& name, Vec3 at, Vec2 size, AudioSource& target) {
        GameObject& o = object(name, at, &parent);
        engine.add_component<UiRect>(o).size = size;
        rect(o, size, Color{200, 200, 200, 255});
        Button& b = engine.add_component<Button>(o);
        b.onClick.push_back(call(target.object(), "AudioSource", "Play"));
        return b;
    }
    // A tap area lies in the world and not on a canvas. Its size is in world units, so it reaches
    // half a unit to each side of its centre.
    TapArea& tap_area(const std::string& name, Vec3 at, AudioSource& target) {
        GameObject& o = object(name, at);
        TapArea& t = engine.add_component<TapArea>(o);
        t.size = {1, 1};
        t.onTap.push_back(call(target.object(), "AudioSource", "Play"));
        return t;
    }
    // Press and release at one point with no move between, so it can never turn into a drag.
    void tap(Vec2 p) {
        router.pointer_down(p);
        router.pointer_up(p);
    }
};

// The click belongs to the release. The press only remembers the button, and the release clicks it
// if the pointer is still over it; either way the remembered button is cleared.
TEST_F(InputRouterTest, ButtonClicksWhenReleasedOverIt) {
    AudioSource& clicks = counter("Clicks");
    GameObject& c = canvas();
    button(c, "Ok", {100, 0, 0}, {80, 40}, clicks);
    tap({100, 0});
    EXPECT_EQ(clicks.plays(), 1u);
    router.pointer_down({110, 5});
    EXPECT_EQ(clicks.plays(), 1u) << "nothing happens until the pointer goes up";
    EXPECT_TRUE(router.state().pressed_button.valid());
    router.pointer_up({300, 0});
    EXPECT_EQ(clicks.plays(), 1u) << "released away from the button: no click";
    EXPECT_FALSE(router.state().pressed_button.valid());
    // The button begins at x = 60, so the centre of the screen misses it.
    tap({0, 0});
    EXPECT_EQ(clicks.plays(), 1u) << "a tap beside the button";
}

TEST_F(InputRouterTest, NonInteractableOrInactiveButtonsDoNothing) {
    AudioSource& clicks = counter("Clicks");
    GameObject& c = canvas();
    Button& b = button(c, "Ok", {0, 0, 0}, {80, 40}, clicks);
    b.interactable = false;
    tap({0, 0});
    // Made interactable again first, so that the second tap is refused only because the object is
    // inactive.
    b.interactable = true;
    b.object().set_active(false);
    tap({0, 0});
    EXPECT_EQ(clicks.plays(), 0u);
}

// Three rules decide which button is on top, tested from weakest to strongest: the later one in
// the hierarchy, then the nearer z, then the higher canvas order.
TEST_F(InputRouterTest, TopmostButtonTakesTheTap) {
    AudioSource& under = counter("Under");
    AudioSource& over = counter("Over");
    AudioSource& front = counter("Front");
    GameObject& c = canvas();
    button(c, "Under", {0, 0, 0}, {200, 200}, under);
    button(c, "Over", {0, 0, 0}, {100, 100}, over);  // later in the hierarchy: drawn above
    tap({0, 0});
    EXPECT_EQ(over.plays(), 1u);
    EXPECT_EQ(under.plays(), 0u);
    button(c, "Front", {0, 0, -1}, {300, 300}, front).object();  // nearer, though earlier z-wise rules
    tap({0, 0});
    EXPECT_EQ(front.plays(), 1u);
    // Still 1 from the first tap: the front button took this one alone.
    EXPECT_EQ(over.plays(), 1u);
    GameObject& upper = canvas(3);
    AudioSource& top = counter("Top");
    // At z = 50 this button lies behind all the others, so only the order of its canvas can win it
    // the tap.
    button(upper, "Top", {0, 0, 50}, {20, 20}, top);
    tap({0, 0});
    EXPECT_EQ(top.plays(), 1u) << "a canvas of higher order is above whatever the z";
}

// The label is a child drawn over the button and has no click of its own. The router must go up
// from what was hit to the button that contains it.
TEST_F(InputRouterTest, PressOnALabelReachesItsButton) {
    AudioSource& clicks = counter("Clicks");
    GameObject& c = canvas();
    Button& b = button(c, "Ok", {0, 0, 0}, {120, 50}, clicks);
    GameObject& label = object("Label", {0, 0, 0}, &b.object());
    engine.add_component<UiRect>(label).size = {100, 30};
    rect(label, {100, 30}, Color{0, 0, 0, 255});
    tap({0, 0});
    EXPECT_EQ(clicks.plays(), 1u);
}

// The panel has no button, yet the tap must end there. Canvas controls are looked at before the
// world, and a visible panel counts even with nothing to press on it.
TEST_F(InputRouterTest, PanelSwallowsTapsMeantForTheWorldBehindIt) {
    AudioSource& taps = counter("Taps");
    tap_area("Floor", {0, 0, 0}, taps);
    tap({0, 0});
    EXPECT_EQ(taps.plays(), 1u);
    GameObject& c = canvas();
    GameObject& panel = object("Panel", {0, 0, 0}, &c);
    engine.add_component<UiRect>(panel).size = {300, 300};
    rect(panel, {300, 300}, Color{20, 20, 20, 200});
    tap({0, 0});
    EXPECT_EQ(taps.plays(), 1u) << "the panel is over the floor";
    // Deactivating the panel opens the floor again, which shows that the panel alone held back the
    // tap.
    panel.set_active(false);
    tap({0, 0});
    EXPECT_EQ(taps.plays(), 2u);
}

// The panel stays active and is hidden only by its animator's effect, so checking the active flag
// would not be enough. Hidden, it must let the tap through to the level button behind it, and its
// own button must not react.
TEST_F(InputRouterTest, APanelItsAnimatorHidesTakesNoTaps) {
    AudioSource& under = counter("Under");
    AudioSource& hidden = counter("Hidden");
    GameObject& c = canvas();
    button(c, "Level", {0, 0, 0}, {60, 60}, under);
    GameObject& panel = object("Panel", {0, 0, -5}, &c);
    engine.add_component<UiRect>(panel).size = {400, 300};
    rect(panel, {400, 300}, Color{255, 244, 220, 255});
    button(panel, "Collect", {0, 0, -1}, {100, 50}, hidden);
    Animator& anim = engine.add_component<Animator>(panel);
    anim.initial = "Hidden";
    anim.transitions = {"Hidden -> Shown when 1 is true", "Shown -> Hidden when 1 is false"};
    anim.effects = {"Hidden: hide", "Shown: show"};
    // No engine frame runs in this test, so the animator is started by hand to enter its initial
    // state and apply the hide effect.
    anim.Awake();
    tap({0, 0});
    EXPECT_EQ(under.plays(), 1u) << "the closed panel lets the tap through";
    EXPECT_EQ(hidden.plays(), 0u);
    anim.SetBool("1", true);
    // Setting the parameter alone changes nothing yet; the transition to Shown is taken in Update.
    anim.Update();
    tap({0, 0});
    EXPECT_EQ(hidden.plays(), 1u) << "the open panel's button takes it";
    EXPECT_EQ(under.plays(), 1u);
}

// The same rule for a world area behind the panel: a hidden panel must neither swallow the tap nor
// offer its button.
TEST_F(InputRouterTest, APanelItsAnimatorHidesLetsTapsThrough) {
    AudioSource& taps = counter("Taps");
    tap_area("Floor", {0, 0, 0}, taps);
    GameObject& c = canvas();
    GameObject& panel = object("Panel", {0, 0, 0}, &c);
    engine.add_component<UiRect>(panel).size = {300, 300};
    rect(panel, {300, 300}, Color{20, 20, 20, 200});
    AudioSource& presses = counter("Presses");
    button(panel, "Close", {0, 0, -1}, {100, 50}, presses);
    Animator& anim = engine.add_component<Animator>(panel);
    anim.initial = "Hidden";
    anim.transitions = {"Hidden -> Shown when 1 is true", "Shown -> Hidden when 1 is false"};
    // Shown has no effect of its own here. Leaving the hidden state is enough to make the panel
    // count again.
    anim.effects = {"Hidden: hide"};
    anim.Awake();
    tap({0, 0});
    EXPECT_EQ(taps.plays(), 1u) << "a hidden panel is not over the floor";
    EXPECT_EQ(presses.plays(), 0u) << "nor is its button";
    anim.SetBool("1", true);
    anim.Update();
    tap({0, 0});
    // The floor stays at 1, because the panel has opened and covers it.
    EXPECT_EQ(taps.plays(), 1u);
    EXPECT_EQ(presses.plays(), 1u);
}

// Pointer positions are in reference pixels around the centre of the view and must be turned into
// world positions before areas are compared. Where areas overlap, the one with the smaller z takes
// the tap.
TEST_F(InputRouterTest, NearestTapAreaTakesTheTapThroughTheCamera) {
    camera({10, 0}, 2.5f);  // 144 reference pixels a unit
    AudioSource& back = counter("Back");
    AudioSource& front = counter("Front");
    tap_area("Back", {10, 0, 1}, back);
    // Shifted by 0.3, so Front covers x from 9.8 to 10.8 and Back from 9.5 to 10.5. That leaves a
    // strip where only Back is hit.
    tap_area("Front", {10.3f, 0, -1}, front);
    // The router keeps its own copy of the view, which has to match the camera set above.
    router.set_world_view({{10, 0}, 2.5f});
    tap({0, 0});  // world (10, 0): both areas
    EXPECT_EQ(front.plays(), 1u);
    EXPECT_EQ(back.plays(), 0u);
    // 60 pixels are about 0.42 units at 144 pixels a unit.
    tap({-60, 0});  // world (9.58, 0): only the back one
    EXPECT_EQ(back.plays(), 1u);
    tap({0, 200});  // world (10, 1.39): neither
    EXPECT_EQ(back.plays() + front.plays(), 2u);
}

// The bar is 200 wide around x = 100, so its value runs from x = 0 to x = 200.
TEST_F(InputRouterTest, SliderFollowsTheDragWithinItsRange) {
    GameObject& c = canvas();
    GameObject& s = object("Volume", {100, 0, 0}, &c);
    engine.add_component<UiRect>(s).size = {200, 20};
    rect(s, {200, 20}, Color{50, 50, 50, 255});
    Slider& slider = engine.add_component<Slider>(s);
    slider.minValue = 10;
    slider.maxValue = 20;
    slider.value = 10;
    AudioSource& changes = counter("Changes");
    slider.onValueChanged.push_back(call(changes.object(), "AudioSource", "Play"));
    router.pointer_down({0, 0});  // the left end
    EXPECT_FLOAT_EQ(slider.value, 10);
    // 150 of 200 is 0.75, and 10 + 0.75 * 10 gives 17.5. Once pressed, the slider follows x alone,
    // so leaving the bar upwards does not end the drag.
    router.pointer_move({150, 40});  // three quarters, off the bar's height
    EXPECT_FLOAT_EQ(slider.value, 17.5f);
    // Far beyond the right end the value stops at the maximum.
    router.pointer_move({900, 0});
    EXPECT_FLOAT_EQ(slider.value, 20);
    router.pointer_up({900, 0});
    // If the drag were still on, this move would set the value to 15.
    router.pointer_move({100, 0});
    EXPECT_FLOAT_EQ(slider.value, 20) << "the drag ended with the pointer";
    EXPECT_EQ(changes.plays(), 2u) << "two changes of value; the press at the left end left it at its minimum";
}

// Typing goes into a buffer in the router that starts with the field's text. The field itself and
// its end-of-edit call are touched only when the typing is handed over.
TEST_F(InputRouterTest, InputFieldTakesTypingAndHandsItOverOnEnter) {
    GameObject& c = canvas();
    GameObject& f = object("Name", {0, 0, 0}, &c);
    engine.add_component<UiRect>(f).size = {200, 40};
    rect(f, {200, 40}, Color{240, 240, 240, 255});
    InputField& field = engine.add_component<InputField>(f);
    field.text = "Al";
    field.characterLimit = 5;
    AudioSource& edits = counter("Edits");
    field.onEndEdit.push_back(call(edits.object(), "AudioSource", "Play"));

    EXPECT_FALSE(router.typing());
    // With no field open the text is dropped; it must not turn up in the field that is opened
    // next.
    router.text_typed("ignored");
    tap({0, 0});
    ASSERT_TRUE(router.typing());
    EXPECT_EQ(router.state().edit_text, "Al");
    router.text_typed("ex");
    router.backspace();
    router.text_typed("ïs!!");  // a two-byte letter counts as one character
    // "Ale" has room for two more characters, so "ïs" fits and both exclamation marks are cut.
    // Counting bytes instead would also lose the "s".
    EXPECT_EQ(router.state().edit_text, "Aleïs");
    EXPECT_EQ(field.text, "Al") << "the field changes when the typing is handed over";
    router.backspace();
    EXPECT_EQ(router.state().edit_text, "Aleï") << "Backspace takes off a whole character";
    router.enter();
    EXPECT_FALSE(router.typing());
    EXPECT_EQ(field.text, "Aleï");
    EXPECT_EQ(edits.plays(), 1u);
}

// A press on empty space hands the text over just as Enter does, so nothing typed is lost.
TEST_F(InputRouterTest, PressElsewhereEndsTyping) {
    GameObject& c = canvas();
    GameObject& f = object("Name", {0, 0, 0}, &c);
    engine.add_component<UiRect>(f).size = {200, 40};
    InputField& field = engine.add_component<InputField>(f);
    engine.add_component<Shape>(f);
    tap({0, 0});
    router.text_typed("Bo");
    tap({0, 300});
    EXPECT_FALSE(router.typing());
    EXPECT_EQ(field.text, "Bo");
}

// The press is held until a frame begins, is visible during that whole frame and is gone in the
// following one. Code that runs in a frame therefore sees each press once.
TEST_F(InputRouterTest, BackKeyCountsForTheNextFrameOnly) {
    EXPECT_FALSE(engine.services().input.back_pressed());
    router.back();
    EXPECT_FALSE(engine.services().input.back_pressed()) << "between frames the press waits for the next frame";
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.services().input.back_pressed());
    engine.frame(1.0f / 60);
    EXPECT_FALSE(engine.services().input.back_pressed());
}

TEST_F(InputRouterTest, BackKeyWhileTypingOnlyEndsTheTyping) {
    GameObject& c = canvas();
    GameObject& f = object("Name", {0, 0, 0}, &c);
    engine.add_component<UiRect>(f).size = {200, 40};
    engine.add_component<InputField>(f);
    engine.add_component<Shape>(f);
    tap({0, 0});
    router.back();
    // A back press would only show after a frame begins, so without this the last check would pass
    // for the wrong reason.
    engine.frame(1.0f / 60);
    EXPECT_FALSE(router.typing());
    EXPECT_FALSE(engine.services().input.back_pressed());
}

// Here the panel object draws nothing itself; hiding it must also cover the button below it in the
// hierarchy.
TEST_F(InputRouterTest, WhatAnAnimatorDrawsHiddenTakesNoTap) {
    AudioSource& under = counter("Under");
    AudioSource& panel_button = counter("PanelButton");
    GameObject& c = canvas();
    button(c, "Map", {0, 0, 0}, {200, 200}, under);
    GameObject& panel = object("Panel", {0, 0, -5}, &c);
    Animator& anim = engine.add_component<Animator>(panel);
    anim.effects = {"Hidden: hide"};
    // The state is set directly, with no Awake or transition, so the router has to read the
    // animator's current state on every press.
    anim.state = "Hidden";
    button(panel, "Close", {0, 0, -1}, {100, 100}, panel_button);
    tap({0, 0});
    EXPECT_EQ(under.plays(), 1u);
    EXPECT_EQ(panel_button.plays(), 0u);
    anim.state = "Shown";  // the panel opened
    tap({0, 0});
    EXPECT_EQ(panel_button.plays(), 1u);
    EXPECT_EQ(under.plays(), 1u);
}

// A drag area reports each move as a number; a wide slider records the last
// one, and its own change counter how many moves arrived.
struct DragTest : InputRouterTest {
    // Counts the reported moves, while the recorder holds only the latest one.
    AudioSource& moves = counter("Moves");
    Slider* last = nullptr;

    // Builds an area named "Map", a name one test uses to find it. Each call makes a new recorder,
    // and last then points to that one.
    DragArea& drag_area(GameObject& parent, Vec3 at, Vec2 size, std::string axis = "y") {
        GameObject& recorder = object("Recorder", {0, 0, 0}, &counters);
        Slider& s = engine.add_component<Slider>(recorder);
        // A range this wide keeps the slider from clamping, so negative and large moves are
        // recorded as they are.
        s.minValue = -10000;
        s.maxValue = 10000;
        s.onValueChanged.push_back(call(moves.object(), "AudioSource", "Play"));
        last = &s;
        GameObject& o = object("Map", at, &parent);
        engine.add_component<UiRect>(o).size = size;
        DragArea& area = engine.add_component<DragArea>(o);
        area.axis = std::move(axis);
        area.onDrag.push_back(call(recorder, "Slider", "Set"));
        return area;
    }
};

// Each report is the step since the previous one and not the distance from the press: from -40 to
// -15 is 25, and from -15 to -5 is 10.
TEST_F(DragTest, AreaFollowsThePointerOncePastTheSlop) {
    GameObject& c = canvas();
    drag_area(c, {0, 0, 0}, {400, 600});
    router.pointer_down({0, 0});
    router.pointer_move({3, -8});
    // The 8 units are not lost; they are part of the first reported step of -40.
    EXPECT_EQ(moves.plays(), 0u) << "within the slop nothing moves";
    router.pointer_move({3, -40});
    EXPECT_EQ(last->value, -40) << "the first step counts from the press";
    router.pointer_move({0, -15});
    EXPECT_EQ(last->value, 25);
    // The release itself still delivers the last step.
    router.pointer_up({0, -5});
    EXPECT_EQ(last->value, 10);
    EXPECT_EQ(moves.plays(), 3u);
    router.pointer_move({0, 200});
    EXPECT_EQ(moves.plays(), 3u) << "after the pointer went up nothing follows";
}

// Button and area share the press until the slop decides. Within it the release clicks; beyond it
// the area takes over and the button is let go.
TEST_F(DragTest, ADragStartedOnAButtonOverTheAreaMovesTheAreaAndDoesNotClick) {
    AudioSource& clicks = counter("Clicks");
    GameObject& c = canvas();
    drag_area(c, {0, 0, 0}, {400, 600});
    button(c, "Level", {0, 0, -1}, {80, 80}, clicks);
    router.pointer_down({0, 0});
    router.pointer_move({0, 6});
    router.pointer_up({0, 6});
    EXPECT_EQ(clicks.plays(), 1u) << "a press that barely moves is still a click";
    EXPECT_EQ(moves.plays(), 0u);
    router.pointer_down({0, 0});
    router.pointer_move({0, 30});
    EXPECT_FALSE(router.state().pressed_button.valid());
    // Back over the button on purpose: the click is gone for good once the drag has begun. The
    // last step is 0 - 30 = -30.
    router.pointer_up({0, 0});
    EXPECT_EQ(clicks.plays(), 1u);
    EXPECT_EQ(last->value, -30);
}

// The press decides who gets the drag, so one begun on the panel moves nothing even after the
// pointer has left the panel.
TEST_F(DragTest, APanelOverTheAreaOrAnotherAxisKeepsItStill) {
    GameObject& c = canvas();
    drag_area(c, {0, 0, 0}, {400, 600});
    GameObject& panel = object("Panel", {0, 0, -5}, &c);
    engine.add_component<UiRect>(panel).size = {100, 100};
    rect(panel, {100, 100}, Color{255, 255, 255, 255});
    router.pointer_down({0, 0});
    router.pointer_move({0, 80});
    router.pointer_up({0, 80});
    EXPECT_EQ(moves.plays(), 0u);
    // x = 150 is beside the panel, which ends at 50, and inside the area, which ends at 200.
    router.pointer_down({150, 0});
    router.pointer_move({80, 0});
    router.pointer_up({80, 0});
    EXPECT_EQ(moves.plays(), 0u) << "a sideways move does not drag a vertical area";
    router.pointer_down({150, 0});
    router.pointer_move({150, 90});
    router.pointer_up({150, 90});
    EXPECT_EQ(last->value, 90);
}

// A scrolling list: buttons in a masked window over a drag area.
TEST_F(DragTest, InsideAMaskOnlyWhatIsInTheWindowTakesAPress) {
    // The window spans y from -50 to 50. "Cut" spans -80 to -40, so only the strip from -50 to -40
    // can be pressed.
    AudioSource& first = counter("First");
    AudioSource& cut = counter("Cut");
    GameObject& c = canvas();
    drag_area(c, {0, 0, 0}, {200, 100});
    // The area itself serves as the window, so the buttons become its children and are clipped by
    // its mask.
    GameObject& window = *engine.world().find("Map");
    engine.add_component<UiMask>(window);
    button(window, "First", {0, 20, -1}, {180, 40}, first);
    button(window, "Cut", {0, -60, -1}, {180, 40}, cut);  // half of it below the window
    tap({0, 20});
    tap({0, -45});
    EXPECT_EQ(first.plays(), 1u);
    EXPECT_EQ(cut.plays(), 1u) << "the part in the window takes the tap";
    tap({0, -70});
    EXPECT_EQ(cut.plays(), 1u) << "the part below the window is not there for the pointer";
    // Both points lie on the button, but the second is cut off by the mask. The release has to be
    // tested against the window just like the press.
    router.pointer_down({0, -45});
    router.pointer_up({0, -70});
    EXPECT_EQ(cut.plays(), 1u) << "released outside the window: no click";
    // A drag from a button in the window still moves the list.
    router.pointer_down({0, 20});
    router.pointer_move({0, 60});
    router.pointer_up({0, 60});
    // Moving 40 units went beyond the slop, so the button did not click.
    EXPECT_EQ(first.plays(), 1u);
    EXPECT_EQ(last->value, 40);
}

// The wheel needs no press and no slop. Its sign is turned round on the way to the area: -2
// notches give +2 steps.
TEST_F(DragTest, TheMouseWheelMovesTheAreaUnderThePointer) {
    GameObject& c = canvas();
    drag_area(c, {0, 0, 0}, {200, 100});
    router.wheel({0, 0}, -2);
    EXPECT_EQ(last->value, 2 * DragArea::kWheelStep) << "turned towards the player: on towards what lies after";
    router.wheel({0, 0}, 1);
    EXPECT_EQ(last->value, -DragArea::kWheelStep);
    // x = 300 is outside the area, which ends at 100.
    router.wheel({300, 0}, 1);
    EXPECT_EQ(moves.plays(), 2u) << "beside the area the wheel moves nothing";
}

}  // namespace
}  // namespace korvalin
