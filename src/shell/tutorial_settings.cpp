/*
 * Keeps one page index and derives the display from it: each step changes the index and calls
 * show_page, which shows the matching page and trades the next button for the close button on the
 * last one. Open stops the music source directly, while Close restarts it through PersistentMusic.
 */
#include "shell/tutorial_settings.h"

#include "platform/core/engine.h"
#include "shell/audio_helpers.h"
#include "shell/persistent_music.h"

namespace korvalin {

namespace {
constexpr std::string_view kMusicObject = "Music";
}  // namespace

void TutorialSettings::Open() {
    if (GameObject* music = world().find(kMusicObject))
        if (auto* source = music->get<AudioSource>()) source->Stop();
    Seite = 0;
    show_page();
    play_if_set(Audio2);
    if (All) All->set_active(true);
}

void TutorialSettings::Weiter() {
    ++Seite;
    play_if_set(Audio2);
    show_page();
}

void TutorialSettings::Zurueck() {
    if (Seite == 0) return;
    --Seite;
    play_if_set(Audio2);
    show_page();
}

void TutorialSettings::Close() {
    if (GameObject* music = world().find(kMusicObject))
        if (auto* manager = music->get<PersistentMusic>()) manager->Musik();
    play_if_set(Audio3);
    if (All) All->set_active(false);
}

void TutorialSettings::show_page() {
    // A page past either end (a next press on the last page) starts over at the first.
    const int last = static_cast<int>(Seiten.size()) - 1;
    // With ten pages, Weiter on page 9 makes Seite 10, which is above last = 9 and becomes 0.
    if (Seite < 0 || Seite > last) Seite = 0;
    for (std::size_t i = 0; i < Seiten.size(); ++i)
        if (Seiten[i]) Seiten[i]->set_active(static_cast<int>(i) == Seite);
    const bool on_last = Seite == last;
    if (CloseButton) CloseButton->set_active(on_last);
    if (NextButton) NextButton->set_active(!on_last);
}

}  // namespace korvalin
