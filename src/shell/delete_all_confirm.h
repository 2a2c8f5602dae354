#pragma once
// The confirmation in front of deleting all progress: the delete button only
// asks; the panel's yes button erases the save (DeleteAll, bound beside
// Done) and says so; no closes it with nothing changed.
#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class DeleteAllConfirm : public Component {
public:
    static constexpr std::string_view kTypeName = "DeleteAllConfirm";

    ObjectRef Panel;         // the question, hidden until asked
    ObjectRef DoneNote;      // "progress deleted", shown after a yes
    Ref<AudioSource> Audio;  // the click

    void Ask();
    void Cancel();
    void Done();
};

}  // namespace korvalin
