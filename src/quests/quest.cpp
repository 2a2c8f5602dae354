/*
 * Runs a quest board whose lines each hold a stage number that rises as rewards are collected.
 * Start loads the balance, the counters and the stages, then show_line asks evaluate for text,
 * target and completion and fills the labels and the marker. Collecting pays for the current
 * stage, raises it, redraws that line through refresh and saves the new stage. evaluate also
 * leaves the progress in Von, so it has to run before show_line builds the counter text.
 */
#include "quests/quest.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "progress/store_idioms.h"
#include "quests/quest_lines.h"
#include "shell/maker_pages.h"
#include "shell/panel_toggle.h"

namespace korvalin {

namespace lines = quest_lines;

namespace {
constexpr const char* kPopUpTrigger = "1";
constexpr int kChristmasCharacter = 11;
constexpr int kCharacters = 10;

// State 1 is owned and selected, 2 is owned but not selected; grant_christmas_character turns 1
// into 2.
bool owned_state(int state) { return state == 1 || state == 2; }
}  // namespace

// Returns a reference, so load_stage and collect change the field itself. Any line other than 0 to
// 4 gives the Christmas stage.
int& Quest::stage(int line) {
    switch (line) {
        case 0: return Quest1;
        case 1: return Quest2;
        case 2: return Quest3;
        case 3: return Quest4;
        case 4: return Quest5;
        default: return QuestWE;
    }
}

// A stored stage outside 1 .. finished is kept to that range, with one warning.
void Quest::load_stage(int line) {
    const std::string key = lines::stage_key(line);
    int& s = stage(line);
    // An absent key leaves the field's own value, which then passes through the same clamp. The
    // kept value stays in memory; the store is not corrected here.
    read_into(store(), key, s);
    const int kept = std::clamp(s, 1, lines::finished_stage(line));
    if (kept != s)
        log().warning(fmt::format("quest stage {} = {} is outside 1 to {}; the board uses {}", key, s,
                                  lines::finished_stage(line), kept));
    s = kept;
}

void Quest::Start() {
    SaveStore& s = store();
    read_into(s, keys::Coin, Coin);
    read_into(s, keys::Star, Stars);
    Von[3] = Stars;
    read_into(s, keys::Level, Level);
    for (int line = 0; line < lines::kLines; ++line) load_stage(line);
    Von[0] = Level;
    SocialMedia = false;
    // One complete line is enough to show the shared mark, and a later incomplete line does not
    // hide it again.
    for (int line = 0; line < lines::kLines; ++line)
        if (show_line(line)) show(Ausrufezeichen, true);
    show_link_button(Quest5);
}

// A missing label, or a line beyond the list, is skipped. A font size of 0 leaves the label's size
// as it is.
void Quest::set_text(const std::vector<ObjectRef>& labels, int line, const std::string& text, int font_size) {
    if (static_cast<std::size_t>(line) >= labels.size()) return;
    GameObject* o = labels[static_cast<std::size_t>(line)].get();
    Text* label = o ? o->get<Text>() : nullptr;
    if (!label) return;
    label->text = text;
    if (font_size > 0) label->fontSize = font_size;
}

void Quest::show(const ObjectRef& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}

bool Quest::owned(std::string_view key) {
    // Cleared first, because read_into keeps the old value on an absent key and the state of the
    // character or item asked about before would count for this one.
    Character = 0;
    read_into(store(), key, Character);
    return owned_state(Character);
}

// Floors 0 to 4 upward, stopping at the first floor never upgraded. One floor:
// any floor reached at `material` or above. Two floors: floor 0 and the first
// higher floor reached at `material` or above.
bool Quest::material_reached(int material, int floors_needed) {
    // Made without a log, so a value out of range is clamped silently: a stored 9 counts as
    // material 7.
    const SavedTower saved(store());
    int count = 0;
    if (floors_needed == 1) {
        for (int floor = 0; floor < tower::kFloorPlaces; ++floor) {
            const StoredInt m = saved.material(floor);
            if (m.absent) break;
            if (m.value >= material) count = 1;
        }
    } else if (const StoredInt ground = saved.material(0); !ground.absent) {
        // For material 4 on two floors, levels 4, 2, 4 count floor 0 and floor 2 and give 2.
        // Levels 3, 4, 4 give only 1, since the loop stops at its first match and cannot make up
        // for the ground floor.
        if (ground.value >= material) count = 1;
        for (int floor = 1; floor < tower::kFloorPlaces; ++floor) {
            const StoredInt m = saved.material(floor);
            if (m.absent) break;
            if (m.value >= material) {
                ++count;
                break;
            }
        }
    }
    Von[1] = count;
    return count >= floors_needed;
}

// The text, the progress counter (Von) and the target of a stage; true when complete.
bool Quest::evaluate(int line, int st, std::string& text, int& target) {
    SaveStore& s = store();
    switch (line) {
        case 0:
            text = lines::levels_text(st);
            target = lines::levels_target(st);
            // Level and Stars come from Start and are not read again, while the tower, ownership,
            // streak and gift figures are read from the store at each evaluation.
            Von[0] = Level;
            return Level >= target;
        case 1: {
            const auto& m = lines::material_stage(st);
            text = std::string(m.text);
            target = m.floors;
            return material_reached(m.material, m.floors);
        }
        case 2: {
            const auto& f = lines::floors_stage(st);
            text = std::string(f.text);
            // A stage with a floor count asks for tower height, otherwise for a character. The
            // stored number leaves out the ground floor, so 2 stored floors make a height of 3.
            if (f.floors > 0) {
                // Absent, the last count read stays.
                if (const StoredInt extra = SavedTower(s).floors(); !extra.absent) Tuerme = extra.value + 1;
                target = f.floors;
                Von[2] = Tuerme;
                return Tuerme >= f.floors;
            }
            target = 1;
            const bool done = owned(keys::CharacterState(f.character));
            Von[2] = done ? 1 : 0;
            return done;
        }
        case 3:
            text = lines::stars_text(st);
            target = lines::stars_target(st);
            Von[3] = Stars;
            return Stars >= target;
        case 4: {
            const auto& l = lines::link_stage(st);
            text = std::string(l.text);
            // The link stages come first and depend on a press in this visit; the later ones ask
            // for a streak of days or, with a streak of 0, for an owned item.
            if (st <= lines::kLinkStages) {
                target = 1;
                Von[4] = SocialMedia ? 1 : 0;
                return SocialMedia;
            }
            if (l.streak > 0) {
                target = l.streak;
                // An absent or negative streak shows as 0.
                Von[4] = std::max(0, read_or(s, keys::DaysInARow, 0));
                return Von[4] >= l.streak;
            }
            target = 1;
            const bool done = owned(keys::ItemBought(l.item));
            Von[4] = done ? 1 : 0;
            return done;
        }
        default:
            text = lines::gifts_text(st);
            target = lines::gifts_target(st);
            read_into(s, keys::Geschenke, Geschenke);
            Von[5] = Geschenke;
            return Geschenke >= target;
    }
}

bool Quest::show_line(int line) {
    const int st = stage(line);
    const auto marker = static_cast<std::size_t>(line) < Ready.size() ? Ready[static_cast<std::size_t>(line)]
                                                                      : ObjectRef{};
    // A finished line returns false even though nothing is left to do, so it never raises the
    // shared mark in Start.
    if (st >= lines::finished_stage(line)) {
        set_text(CoinText, line, std::string(lines::kFinishedText));
        set_text(TextVon, line, std::string(lines::kFinishedProgress), line == 3 ? lines::kStarsFinishedFont : 0);
        show(marker, false);
        return false;
    }
    std::string text;
    int target = 1;
    const bool complete = evaluate(line, st, text, target);
    const int text_font = line == 1 ? lines::material_stage(st).font_size : 0;
    const int progress_font = line == 3 && st >= lines::kStarsSmallFontFrom ? lines::kStarsSmallFont : 0;
    set_text(CoinText, line, text, text_font);
    set_text(TextVon, line, fmt::format("{}/{}", Von[static_cast<std::size_t>(line)], target), progress_font);
    show(marker, complete);
    return complete;
}

// Stages count from 1 and buttons from 0: stage 2 shows button 1 alone. Stage 0 matches no button
// and hides them all.
void Quest::show_link_button(int st) {
    for (int i = 0; i < static_cast<int>(SocialNetork.size()); ++i)
        show(SocialNetork[static_cast<std::size_t>(i)], i == st - 1);
}

void Quest::Collect1() { collect(0); }
void Quest::Collect2() { collect(1); }
void Quest::Collect3() { collect(2); }
void Quest::Collect4() { collect(3); }
void Quest::Collect5() { collect(4); }
void Quest::CollectWeihnachtsEdition() { collect(lines::kChristmasLine); }

void Quest::collect(int line) {
    int& st = stage(line);
    // A finished line has nothing left to pay; its marker is hidden, so only a stray call gets here.
    if (st >= lines::finished_stage(line)) {
        log().warning(fmt::format("quest line {} is finished; nothing to collect", lines::stage_key(line)));
        return;
    }
    // The reward must be taken before the stage is raised, or the next stage's amount would be
    // paid.
    const int reward = lines::reward(line, st);
    if (PlusCoinText) PlusCoinText->text = fmt::format("{}$", reward);
    change_coins(store(), Coin, reward);
    // The last Christmas stage pays its coins too, but plays the second pop-up and grants the
    // character.
    const bool christmas_character = line == lines::kChristmasLine && st == lines::stages(line);
    if (christmas_character) {
        if (Anim2) Anim2->SetTrigger(kPopUpTrigger);
        grant_christmas_character();
    } else if (Anim) {
        Anim->SetTrigger(kPopUpTrigger);
    }
    if (Open) Open->Play();
    if (CoinScript) CoinScript->Check();
    // st refers to the stage field, so refresh already draws the next stage, and the value saved
    // below is the raised one.
    ++st;
    refresh(line);
    store().WriteInt(lines::stage_key(line), st);
}

// The selected character becomes owned and not selected; the Christmas edition is selected.
void Quest::grant_christmas_character() {
    SaveStore& s = store();
    // The key's presence marks the character as granted, so a repeated call changes no ownership
    // and only selects it again.
    if (!s.Exists(keys::B7WE)) {
        s.WriteInt(keys::B7WE, 1);
        show(Elfobj, true);
        for (const auto& o : CObj) show(o, false);
        for (int c = 1; c <= kCharacters; ++c) {
            const std::string key = keys::CharacterState(c);
            // Only the selected character is touched; absent keys and other states stay as they
            // were.
            if (s.Exists(key) && s.ReadInt(key) == 1) s.WriteInt(key, 2);
        }
    }
    s.WriteInt(keys::Character, kChristmasCharacter);
}

void Quest::refresh(int line) {
    if (line == lines::kLinkLine) {
        // A press counts for one link stage only, so the next one needs a press of its own.
        SocialMedia = false;
        const int st = stage(line);
        if (st <= lines::kLinkStages) show_link_button(st);
        // Past the link stages no button applies. The streak is erased before show_line runs
        // below, so evaluate finds the key absent and the counter starts at 0.
        if (st == lines::kStreakStage) {
            show_link_button(0);
            Von[4] = 0;
            // The streak of this stage counts from today.
            store().Erase(keys::DaysInARow, SaveStore::kDefaultFile);
        }
    }
    // The mark is taken down after a Christmas reward and comes back only if the next stage is
    // already complete. Other lines leave it alone.
    if (line == lines::kChristmasLine) show(Ausrufezeichen, false);
    const bool complete = show_line(line);
    if (line == lines::kChristmasLine && complete) show(Ausrufezeichen, true);
}

void Quest::Twitter() { link_pressed(pages::Twitter); }
void Quest::Insta() { link_pressed(pages::Instagram); }
void Quest::Website() { link_pressed(pages::Website); }
void Quest::Itch() { link_pressed(pages::Itch); }
void Quest::GooglePlay() { link_pressed(pages::GooglePlay); }

void Quest::link_pressed(std::string_view page) {
    open_maker_page(engine(), page);
    store().WriteBool(keys::SocialMediaQuest, true);
    // Only a link stage is marked done by a press.
    if (Quest5 > lines::kLinkStages) return;
    // Sets the same state that evaluate would report for a pressed link, so the line shows as
    // complete without a full redraw.
    SocialMedia = true;
    Von[4] = 1;
    set_text(TextVon, lines::kLinkLine, "1/1");
    if (static_cast<std::size_t>(lines::kLinkLine) < Ready.size()) show(Ready[lines::kLinkLine], true);
}

void QuestAuswaehlen::Auswaehlen() {
    if (Audio) Audio->Play();
    // Ja says what the next press does: true opens the panel, false closes it. Closing also hides
    // the exclamation mark, as the board has then been seen.
    if (Ja) {
        if (Anim) Anim->SetBool(kShownParameter, true);
        Ja = false;
        return;
    }
    if (Anim) Anim->SetBool(kShownParameter, false);
    if (GameObject* mark = Ausrufezeichen.get(); mark && mark->active_self()) mark->set_active(false);
    Ja = true;
}

}  // namespace korvalin
