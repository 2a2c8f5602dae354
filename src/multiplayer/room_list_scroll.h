#pragma once
// The lobby's room list scrolls when more rooms are open than its window
// shows: a swipe moves it with the finger, the arrows (and a mouse wheel)
// move it by a step, and it is kept between its first and its last entry.
// The scroll bar beside it shows which part is in view; with every room in
// view, the bar is hidden. With no room open, a line says so. The list's own
// rules (ShowRooms) decide which rooms it holds; this only moves the
// entries' parent.
#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class RoomListScroll : public Component {
public:
    static constexpr std::string_view kTypeName = "RoomListScroll";

    float Window = 284;     // the height of the list's window
    float Step = 124;       // one arrow press
    ObjectRef Bar;          // the scroll bar: hidden while every room is in view
    Ref<Button> UpArrow;    // towards the first rooms
    Ref<Button> DownArrow;  // towards the last rooms
    ObjectRef Thumb;        // the bar's thumb (a Shape): its height and place show the part in view
    float Track = 188;      // the height the thumb moves in, centred on the Thumb's first place
    ObjectRef Empty;        // shown while the list holds no room

    void Awake() override;
    void Update() override;

    void Up();
    void Down();
    void Drag(float dy);  // swiped: the list follows the finger

    // How far the list is scrolled from its first entry, and how far it can be.
    float offset() const;
    float overflow() const;

private:
    int entries() const;
    void move_by(float dy);
    void show_bar();

    float top_ = 0;         // the list's height with its first entry in view
    float thumb_home_ = 0;  // the thumb's height at the middle of the track
};

}  // namespace korvalin
