/*
 * Runs one floor slot from its saved state: Start loads the fields, fits them to their ranges and
 * builds the models, and the button handlers then change fields, panel and store together. A
 * purchase reads the balance afresh before checking it, because another slot may have spent from
 * it since. Apart from neueEtage and the two selection calls, the handlers stop unless Auswahlbool
 * is set, so a press sent to five slots changes one. Panel lists are reached through helpers that
 * skip a missing entry, and fill, stat_price and stat_base let one routine serve all three stats.
 */
#include "builder/spawn.h"

#include <fmt/format.h>

#include <algorithm>

#include "builder/weapon_kinds.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "progress/store_idioms.h"
#include "progress/stored_range.h"

namespace korvalin {

namespace {

constexpr std::string_view kSelectedBool = "1";  // the slot animator's selection parameter

// Gives null for an index outside the list as well as for an entry without an object, so callers
// test just the pointer.
GameObject* at(const std::vector<ObjectRef>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// Null when the entry is missing or its object has no T; both cases leave the caller with nothing
// to draw.
template <class T>
T* component_at(const std::vector<ObjectRef>& list, int index) {
    GameObject* o = at(list, index);
    return o ? o->get<T>() : nullptr;
}

void set_shown(const std::vector<ObjectRef>& list, int index, bool shown) {
    if (GameObject* o = at(list, index)) o->set_active(shown);
}

void set_all_shown(const std::vector<ObjectRef>& list, bool shown) {
    for (const ObjectRef& ref : list)
        if (GameObject* o = ref.get()) o->set_active(shown);
}

// Shows entry `index` of a list and hides every other.
void show_only(const std::vector<ObjectRef>& list, int index) {
    // Hiding comes first, or the chosen entry would be hidden again. An index outside the list
    // therefore leaves every entry hidden.
    set_all_shown(list, false);
    set_shown(list, index, true);
}

void set_label(const Ref<Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

std::string price_label(int price) { return std::to_string(price) + "$"; }

template <class R>
void play(const R& source) {
    if (source) source->Play();
}

// The pointer leads into the list itself, so it holds only until the list is changed. An unset
// template counts as missing.
const TemplateRef* template_at(const std::vector<TemplateRef>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(index)]) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace

// --- scene start ---

void Spawn::Start() {
    GameObject& self = object();
    particlesys = Ref<ParticleEffect>(self.ref(), self.get<ParticleEffect>());
    if (particlesys) particlesys->Stop();
    Anim = Ref<Animator>(self.ref(), self.get<Animator>());
    // Everything below decides by the loaded values, so nothing may be shown or built before this
    // call.
    load();

    if (tower::valid_kind(Waffe)) build_weapon_model(Waffe);
    // A floor without a weapon must not get here: show_group looks the kind up in weapons::kind,
    // which throws outside 1-8.
    if (tower::valid_kind(Waffe)) show_group(Waffe);
    if (Waffe == 0) set_bars(kNoWeaponDivisor);
    else show_purchase_state(Waffe);

    // Has to run before the block below: it hides all of this floor's selection controls, and that
    // block shows the one for the current material again.
    if (ID == 0) start_as_selected();
    // A slot above the built height gets no model and no controls: with Tuerme 2, slots 0 to 2 are
    // built and slots 3 and 4 are not.
    if (Tuerme >= ID) {
        build_floor_model();
        if (UI) UI->set_active(true);
        set_shown(AuswählenTurm, TurmUpgrade, true);
    }
    set_progress();
}

void Spawn::load() {
    SaveStore& s = store();
    const SavedTower saved(s, log(), fmt::format("builder slot {}", ID));
    TurmUpgrade = saved.material(ID).or_keep(TurmUpgrade);
    read_into(s, keys::Shoottime(ID), Shoottime);
    Shoottime = fit_stored_interval(log(), fmt::format("builder slot {}", ID), keys::Shoottime(ID), Shoottime);
    Waffe = saved.weapon(ID).or_keep(Waffe);

    read_into(s, keys::Fillamount1(ID), fill1);
    read_into(s, keys::Fillamount2(ID), fill2);
    read_into(s, keys::Fillamount3(ID), fill3);
    fill1 = fitted(keys::Fillamount1(ID), fill1, 0.0f, 1.0f);
    fill2 = fitted(keys::Fillamount2(ID), fill2, 0.0f, 1.0f);
    fill3 = fitted(keys::Fillamount3(ID), fill3, 0.0f, 1.0f);
    read_into(s, keys::WaffeStats1(ID), WaffeStats1);
    read_into(s, keys::WaffeStats2(ID), WaffeStats2);
    read_into(s, keys::WaffeStats3(ID), WaffeStats3);
    // All five slots read the same key; the ground slot alone reports it.
    Tuerme = saved.floors(ID == 0).or_keep(Tuerme);
    // A stat is bought at most five times: its price runs from 50 to 550.
    constexpr int kStatPriceLast = kStatPriceFirst + 5 * kStatPriceStep;
    read_into(s, keys::Upgrade1Kosten(ID), Upgrade1Kosten);
    read_into(s, keys::Upgrade2Kosten(ID), Upgrade2Kosten);
    read_into(s, keys::Upgrade3Kosten(ID), Upgrade3Kosten);
    Upgrade1Kosten = fitted(keys::Upgrade1Kosten(ID), Upgrade1Kosten, kStatPriceFirst, kStatPriceLast);
    Upgrade2Kosten = fitted(keys::Upgrade2Kosten(ID), Upgrade2Kosten, kStatPriceFirst, kStatPriceLast);
    Upgrade3Kosten = fitted(keys::Upgrade3Kosten(ID), Upgrade3Kosten, kStatPriceFirst, kStatPriceLast);

    for (int k = 1; k <= tower::kWeaponKinds; ++k) {
        const std::string key = keys::WaffeBuy(k, ID);
        // A reference into the array, so the read and the correction below both land in the field.
        // Kinds count from 1, entries from 0.
        int& state = WaffeBuy[static_cast<std::size_t>(k - 1)];
        read_into(s, key, state);
        // A state that is none of the three shows the kind as not bought, so
        // its card keeps a button.
        if (state < 0 || state > 2) {
            log().warning(fmt::format("builder slot {}: stored {} {} is not a purchase state; showing it as not bought",
                                      ID, key, state));
            // Corrected in memory only; the stored value stays as it was until a purchase or mount
            // writes this kind's key.
            state = 0;
        }
    }
    // The ground floor comes with weapon kind 1 mounted.
    if (ID == 0 && !s.Exists(keys::WaffeBuy(1, 0))) {
        WaffeBuy[0] = 1;
        s.WriteInt(keys::WaffeBuy(1, 0), 1);
    }
    read_into(s, keys::Coin, Coin);
}

// The ground slot starts as the selected slot and fills the rest of the panel.
void Spawn::start_as_selected() {
    show_purchase_state(1);
    // Matches the purchase state load gives a fresh ground floor: kind 1 is marked mounted there,
    // and here it becomes the mounted kind, is saved and gets its model, which Start skipped for
    // Waffe 0.
    if (Waffe == 0) {
        Waffe = 1;
        store().WriteInt(keys::Waffe(ID), Waffe);
        build_weapon_model(1);
    }
    show_only(WaffeBild, Waffe - 1);
    show_stat_prices();
    set_all_shown(AuswählenTurm, false);
    if (Anim) Anim->SetBool(std::string(kSelectedBool), true);
    Auswahlbool = true;
    set_progress();
    // With the default base price and Tuerme 2 this shows 100 + 200 * 2 = "500$"; at the full
    // height the label is empty.
    set_label(NewEtage, Tuerme < tower::kMaxExtraFloors ? price_label(NeueEtageKosten + kFloorPriceStep * Tuerme) : "");
    if (TurmUpgrade < tower::kTopMaterial) {
        // Adds to the field's starting value, so it is right only once per scene; later prices are
        // worked out anew from UpgradeKosten2.
        UpgradeKosten += kMaterialPriceStep * TurmUpgrade;
        set_label(TextUpgradeE, price_label(UpgradeKosten));
    } else {
        set_label(TextUpgradeE, "");
    }
    set_bars(divisor());
}

// --- floors ---

void Spawn::neueEtage() {
    // Nothing is left to buy at full height, so the count stays within the slots there are.
    if (Tuerme > tower::kMaxExtraFloors - 1) {
        set_label(NewEtage, "");
        return;
    }
    // Each slot must see the balance from before the purchase. With 400 coins and a price of 300,
    // a receiving slot that ran early would save 100, and slots after it would refuse and keep the
    // old count.
    read_into(store(), keys::Coin, Coin);
    const int price = NeueEtageKosten + kFloorPriceStep * Tuerme;
    if (Coin < price) return;
    Tuerme += 1;
    Coin -= price;
    set_label(NewEtage, Tuerme == tower::kMaxExtraFloors ? "" : price_label(price + kFloorPriceStep));
    // The count has already gone up, so the receiver is the slot whose ID equals the new count:
    // going from 1 to 2 floors, slot 2. The others keep the new count and balance in memory and
    // save nothing.
    if (Tuerme != ID) return;
    // This slot received the floor: it alone shows it and saves.
    play(AudioNeueE);
    burst();
    build_floor_model();
    if (UI) UI->set_active(true);
    set_shown(AuswählenTurm, TurmUpgrade, true);
    store().WriteInt(keys::Etagen, Tuerme);
    store().WriteInt(keys::Coin, Coin);
}

// --- selection ---

void Spawn::Auswaelen() {
    play(AudioAusw);
    if (Anim) Anim->SetBool(std::string(kSelectedBool), true);
    Auswahlbool = true;
    set_progress();

    // A mounted kind needs just its own card set. Without a weapon no kind can be mounted or owned
    // here, so all cards go to their buy button.
    if (Waffe != 0) {
        show_purchase_state(Waffe);
    } else {
        set_all_shown(WaffeSelect, false);
        set_all_shown(WaffeSelected, false);
        set_all_shown(WaffeBuyB, true);
    }
    // An empty floor borrows the preview values and header of kind 1 to fill the panel. They are
    // not saved, and the stat buttons are hidden because stat_upgrade refuses a floor without a
    // weapon.
    if (Waffe == 0) {
        const weapons::BaseValues& none = weapons::kind(1).preview;
        WaffeStats1 = none.stat1;
        WaffeStats2 = none.stat2;
        WaffeStats3 = none.stat3;
        set_bars(kNoWeaponDivisor);
        show_group(1);
        set_all_shown(UpgradeStats, false);
    } else {
        set_bars(divisor());
        show_group(Waffe);
        set_all_shown(UpgradeStats, true);
    }
    // Clears the controls of all material levels before the current level's is shown below.
    hide_selection_controls();
    set_all_shown(WaffeBild, false);
    show_only(Highlight, ID);
    if (Tuerme >= ID) set_shown(AuswählenTurm, TurmUpgrade, true);
    show_stat_prices();
    show_material_price();
    set_shown(WaffeBild, Waffe == 0 ? 0 : Waffe - 1, true);
}

// Leaves the panel as it is, since the slot selected next redraws it; clearing the flag is what
// makes this slot ignore further presses.
void Spawn::Abwaelen() {
    if (Anim) Anim->SetBool(std::string(kSelectedBool), false);
    Auswahlbool = false;
}

// --- material levels ---

void Spawn::Upgrade() {
    read_into(store(), keys::Coin, Coin);
    // Worked out before the check, which compares the balance with it. From the default base,
    // level 0 costs 150, level 1 costs 225.
    UpgradeKosten = UpgradeKosten2 + kMaterialPriceStep * TurmUpgrade;
    if (TurmUpgrade > tower::kTopMaterial - 1 || !Auswahlbool || Coin < UpgradeKosten) return;
    play(AudioUpgradeEtage);
    burst();
    // Raised before the model is built, because build_floor_model picks the template by this
    // level.
    TurmUpgrade += 1;
    store().WriteInt(keys::Upgrade(ID), TurmUpgrade);
    // The old model removes itself when the new one touches it.
    build_floor_model();
    // UpgradeKosten still holds the price just paid. show_material_price replaces it with the next
    // one, so the charge must come first: from level 1, 225 is taken and then "300$" shown.
    Coin -= UpgradeKosten;
    store().WriteInt(keys::Coin, Coin);
    show_material_price();
    hide_selection_controls();
    set_shown(AuswählenTurm, TurmUpgrade, true);
}

// --- stat upgrades ---

void Spawn::Upgrade_1() { stat_upgrade(1); }
void Spawn::Upgrade_2() { stat_upgrade(2); }
void Spawn::Upgrade_3() { stat_upgrade(3); }

// Buys one step of stat n (1-3). The fill and price are references, so the changes below go
// straight into the slot's fields.
void Spawn::stat_upgrade(int n) {
    read_into(store(), keys::Coin, Coin);
    float& f = fill(n);
    int& price = stat_price(n);
    // A fill of 1 is the cap: five steps of 0.2 reach it from 0. Written as !(f < 1), the test
    // also refuses a fill that is not a number.
    if (!Auswahlbool || !(f < 1) || Waffe == 0 || Coin < price) return;
    play(AudioUpgrade);
    f += kFillStep;
    // Base plus the scaled fill: a base of 0.1 and a first step of 0.2 give 0.1 + 0.2 / 2.5 =
    // 0.18.
    set_bar(n, f / kStatUpgradeDivisor + stat_base(n));
    store().WriteFloat(n == 1 ? keys::Fillamount1(ID) : n == 2 ? keys::Fillamount2(ID) : keys::Fillamount3(ID), f);
    if (Image* bar = component_at<Image>(imageComp, n - 1)) bar->fillAmount = f;
    // The old price is charged before it rises, so the first step costs 50 and the next 150.
    Coin -= price;
    store().WriteInt(keys::Coin, Coin);
    price += kStatPriceStep;
    store().WriteInt(n == 1   ? keys::Upgrade1Kosten(ID)
                     : n == 2 ? keys::Upgrade2Kosten(ID)
                              : keys::Upgrade3Kosten(ID),
                     price);
    // Only stat 2 also changes the firing interval, which is saved on its own beside the fill.
    if (n == 2) {
        Shoottime -= kShoottimeStep;
        store().WriteFloat(keys::Shoottime(ID), Shoottime);
    }
    if (Text* label = component_at<Text>(TextUpgradeStats, n - 1)) label->text = std::to_string(price);
}

// --- weapons ---

void Spawn::Waffe_(int kind) {
    // The check on the kind must come before the table lookup, which throws for a kind outside
    // 1-8.
    if (!Auswahlbool || !tower::valid_kind(kind)) return;
    const weapons::Kind& row = weapons::kind(kind);
    play(AudioWaffe);
    show_only(WaffeBild, kind - 1);
    // A preview changes the bars' base values in memory but leaves Waffe, the balance and the
    // store alone.
    WaffeStats1 = row.preview.stat1;
    WaffeStats2 = row.preview.stat2;
    WaffeStats3 = row.preview.stat3;
    // Takes the divisor of the previewed kind; divisor() would give that of the mounted one.
    set_bars(tower::weapon_kind(kind).bar_divisor);
    if (kind >= 3) set_all_shown(UpgradeStats, true);
    show_group(kind);
    show_purchase_state(kind);
}

void Spawn::BuyWaffe(int kind) {
    if (!tower::valid_kind(kind)) return;
    // mount charges against this balance without reading it again, so the read and the check
    // belong together here.
    read_into(store(), keys::Coin, Coin);
    if (!Auswahlbool || Coin < tower::weapon_kind(kind).price) return;
    mount(kind, Mount::Buy);
}

void Spawn::SelectWaffe(int kind) {
    if (!Auswahlbool || !tower::valid_kind(kind)) return;
    mount(kind, Mount::Select);
}

// Shared end of buying and mounting. Callers have checked the selection and the kind and, for a
// purchase, that Coin covers the price.
void Spawn::mount(int kind, Mount how) {
    const weapons::Kind& row = weapons::kind(kind);
    burst();
    play(AudioWaffe);
    if (how == Mount::Buy) {
        Coin -= tower::weapon_kind(kind).price;
        store().WriteInt(keys::Coin, Coin);
    }
    // The two sets can differ: kind 4 starts stat 1 at 0.2 when bought and at 0.15 when mounted
    // again.
    const weapons::BaseValues& base = how == Mount::Buy ? row.buy : row.mount;
    WaffeStats1 = base.stat1;
    WaffeStats2 = base.stat2;
    WaffeStats3 = base.stat3;
    set_shown(how == Mount::Buy ? WaffeBuyB : WaffeSelect, kind - 1, false);
    set_shown(WaffeSelected, kind - 1, true);
    set_all_shown(UpgradeStats, true);
    // The kind mounted before stays bought.
    if (tower::valid_kind(Waffe)) {
        WaffeBuy[static_cast<std::size_t>(Waffe - 1)] = 2;
        set_shown(WaffeSelected, Waffe - 1, false);
        set_shown(WaffeSelect, Waffe - 1, true);
        store().WriteInt(keys::WaffeBuy(Waffe, ID), 2);
    }
    WaffeBuy[static_cast<std::size_t>(kind - 1)] = 1;
    store().WriteInt(keys::WaffeBuy(kind, ID), 1);
    set_bars(tower::weapon_kind(kind).bar_divisor);
    // The old model removes itself when the new one touches it.
    build_weapon_model(kind);
    Waffe = kind;
    store().WriteInt(keys::Waffe(ID), Waffe);
    store().WriteFloat(keys::WaffeStats1(ID), WaffeStats1);
    store().WriteFloat(keys::WaffeStats2(ID), WaffeStats2);
    store().WriteFloat(keys::WaffeStats3(ID), WaffeStats3);
}

// --- panel pieces ---

// State 1 shows the mounted marker, state 2 the mount button, any other the buy button.
void Spawn::show_purchase_state(int kind) {
    if (!tower::valid_kind(kind)) return;
    const int state = WaffeBuy[static_cast<std::size_t>(kind - 1)];
    // The three conditions exclude one another, so a card shows exactly one of its pieces.
    set_shown(WaffeBuyB, kind - 1, state != 1 && state != 2);
    set_shown(WaffeSelected, kind - 1, state == 1);
    set_shown(WaffeSelect, kind - 1, state == 2);
}

void Spawn::show_group(int kind) {
    const weapons::Kind& row = weapons::kind(kind);
    // The group's number is the index of its picture, so the Group values and the order of
    // SliderBild must agree.
    show_only(SliderBild, static_cast<int>(row.group));
    if (SliderUeberschrift) {
        SliderUeberschrift->text = std::string(row.header);
        SliderUeberschrift->color = row.colour;
    }
    if (SliderFarbe) SliderFarbe->color = row.colour;
    if (SliderBFarbe) SliderBFarbe->color = row.colour;
}

void Spawn::set_bar(int n, float value) {
    if (Slider* bar = component_at<Slider>(slider, n - 1)) bar->SetWithoutNotify(value);
}

void Spawn::set_bars(float d) {
    // A larger divisor makes bought steps weigh less: base 0.1 with fill 0.4 gives 0.18 at divisor
    // 5.
    for (int n = 1; n <= 3; ++n) set_bar(n, stat_base(n) + fill(n) / d);
}

// These images show the bought fill alone, from 0 to 1, without the weapon's base value that the
// sliders include.
void Spawn::set_progress() {
    for (int n = 1; n <= 3; ++n)
        if (Image* bar = component_at<Image>(imageComp, n - 1)) bar->fillAmount = fill(n);
}

void Spawn::hide_selection_controls() { set_all_shown(AuswählenTurm, false); }

void Spawn::show_material_price() {
    // Computed from the base price each time, so repeated calls do not add up.
    UpgradeKosten = UpgradeKosten2 + kMaterialPriceStep * TurmUpgrade;
    set_label(TextUpgradeE, TurmUpgrade < tower::kTopMaterial ? price_label(UpgradeKosten) : "");
}

void Spawn::show_stat_prices() {
    for (int n = 1; n <= 3; ++n)
        if (Text* label = component_at<Text>(TextUpgradeStats, n - 1)) label->text = std::to_string(stat_price(n));
}

// Models are attached to the slot, so they stand and go with the page that holds it.
void Spawn::build_floor_model() {
    // A level without a template builds nothing, and the model already standing stays.
    if (const TemplateRef* model = template_at(Turm, TurmUpgrade))
        instantiate(*model, object().position(), 0, &object());
}

void Spawn::build_weapon_model(int kind) {
    const TemplateRef* model = template_at(Waffen, kind - 1);
    if (!model) return;
    const Vec3 slot = object().position();
    const GameObject* place = at(WaffeTrans, ID);
    // Without a marked place the weapon stands at the slot's own x and y. Its depth comes from the
    // slot either way, one step nearer than the floor so that it is drawn in front.
    const Vec3 p = place ? place->position() : slot;
    instantiate(*model, {p.x, p.y, slot.z - 1}, 0, &object());
}

void Spawn::burst() {
    if (particlesys) particlesys->Emit(kBurst);
}

// These three take n as 1, 2 or 3 and treat any other number as 3. They return references so that
// callers can write through them.
float& Spawn::fill(int n) { return n == 1 ? fill1 : n == 2 ? fill2 : fill3; }
int& Spawn::stat_price(int n) { return n == 1 ? Upgrade1Kosten : n == 2 ? Upgrade2Kosten : Upgrade3Kosten; }
float& Spawn::stat_base(int n) { return n == 1 ? WaffeStats1 : n == 2 ? WaffeStats2 : WaffeStats3; }

float Spawn::divisor() const {
    return tower::valid_kind(Waffe) ? tower::weapon_kind(Waffe).bar_divisor : kNoWeaponDivisor;
}

// --- stored values that do not fit ---

int Spawn::fitted(std::string_view key, int value, int lowest, int highest, bool warn) {
    // Names this slot in the report, so a value that does not fit can be traced to its floor.
    return fit_stored(log(), fmt::format("builder slot {}", ID), key, value, lowest, highest, warn);
}

float Spawn::fitted(std::string_view key, float value, float lowest, float highest) {
    return fit_stored(log(), fmt::format("builder slot {}", ID), key, value, lowest, highest);
}

}  // namespace korvalin
