#pragma once
// The controls over a level or the match while a replay of it plays: the
// "Replay" marker with the speed or "paused", pause, ×1, ×2, ×4 and leave.
// They are part of every level and of the match scene (the template
// "ReplayHud"), hidden by their animator except while a replay plays, so a
// scene's objects are the same whether it is played or watched.
#include "platform/core/component.h"

namespace korvalin {

class ReplayControls : public Component {
public:
    static constexpr std::string_view kTypeName = "ReplayControls";

    ObjectRef Status;      // the marker's text: "REPLAY  x2", "REPLAY  paused", "REPLAY  over"
    ObjectRef PauseLabel;  // "Pause" or "Play"

    void Update() override;
    void Pause();
    void Speed1();
    void Speed2();
    void Speed4();
    void Leave();

private:
    void show();
};

}  // namespace korvalin
