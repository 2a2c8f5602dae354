/*
 * Sets up a small level object by object, so that a test can end it with one contact instead of a
 * battle. build() returns a Level of plain pointers, running frames moves its star clock, and
 * touch() reports a contact to the physics, on which the sensor decides what the level's end is.
 * The world owns the objects, so a Level is good only until the next scene load, which build()
 * does itself. Both sensors share the two panels and the coin label.
 */
#pragma once
// A level's end made in code: the winning sensor with its panels and stars,
// the losing sensor, both top pieces, the battle music and the pause panel.
#include <string>
#include <vector>

#include "battle/level_win_lose.h"
#include "battle/pause_level.h"
#include "battle/tags.h"
#include "flow/flow_fixture.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "platform/physics/physics.h"

namespace korvalin::test {

class LevelEndTest : public FlowTest {
protected:
    struct Level {
        LevelWinLose* win = nullptr;
        LevelWinLose* lose = nullptr;
        GameObject* enemy_top = nullptr;
        GameObject* player_top = nullptr;
        GameObject* win_panel = nullptr;
        GameObject* lose_panel = nullptr;
        // The two rows run in opposite directions: stars[2] goes out at the first deadline, while
        // panel_stars[0] is the one shown only for three stars.
        std::vector<GameObject*> stars, panel_stars;
        AudioSource* music = nullptr;
        PauseLevel* pause = nullptr;
        Text* coins = nullptr;
    };

    // A fresh level: the old one's objects are gone first.
    Level build(int number, int level_coins, float zeit, bool last = false) {
        load("Hauptmenue");
        Level l;
        GameObject& music = make("BattleMusic");
        music.set_tag(std::string(tags::Audio2));
        l.music = &add<AudioSource>(music);
        l.music->loop = true;
        l.music->length = 60;
        l.music->Play();

        l.win_panel = &make("WinPanel");
        l.win_panel->set_active(false);
        l.lose_panel = &make("LosePanel");
        l.lose_panel->set_active(false);
        GameObject& label = make("CoinsWon", l.win_panel);
        l.coins = &add<Text>(label);

        GameObject& win = make("Sieg");
        l.win = &add<LevelWinLose>(win);
        // Gegner marks the sensor that wins. The losing one is left at its default and gets the
        // same level values below.
        l.win->Gegner = true;
        GameObject& lose = make("Niederlage");
        l.lose = &add<LevelWinLose>(lose);
        for (LevelWinLose* s : {l.win, l.lose}) {
            s->Level = number;
            s->LevelCoins = level_coins;
            s->Zeit = zeit;
            s->Level50 = last;
            s->WinObj = l.win_panel->ref();
            s->LoseObj = l.lose_panel->ref();
            s->Coins = Ref<Text>(label.ref(), l.coins);
        }
        for (int i = 0; i < 3; ++i) {
            l.stars.push_back(&make("Stern" + std::to_string(i)));
            l.panel_stars.push_back(&make("PanelStern" + std::to_string(i), l.win_panel));
            l.win->Sterne.push_back(l.stars.back()->ref());
            l.win->Sterne2.push_back(l.panel_stars.back()->ref());
        }
        l.enemy_top = &make("GegnerSpitze");
        l.enemy_top->set_tag(std::string(tags::BossTower));
        l.player_top = &make("Spitze");
        l.player_top->set_tag(std::string(tags::BossTower2));

        GameObject& pause = make("PausePanel");
        add<Animator>(pause);
        l.pause = &add<PauseLevel>(pause);
        l.pause->anim = ref_to<Animator>(pause);
        // All references must be set before this frame, because Start runs in it. Times that a
        // test passes to run_for count from here.
        frames(1);  // Start: the star clock begins
        return l;
    }

    // The objects have no colliders, so contacts are begun and ended by hand.
    void touch(GameObject& sensor, GameObject& other) { engine().physics().force_begin(sensor, other); }
    void untouch(GameObject& sensor, GameObject& other) { engine().physics().force_end(sensor, other); }
};

}  // namespace korvalin::test
