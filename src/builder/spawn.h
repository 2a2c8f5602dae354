#pragma once
// One floor slot of the tower in the builder. Five slots (ID 0 the ground
// floor, up to 4) share one panel: the weapon cards, the stat panel with its
// three bars, header and group picture, the stat-upgrade buttons and the
// price labels. One slot is selected at a time; the panel shows it and every
// panel button acts on it alone, except the new-floor button, which every
// slot counts. Everything bought is saved at once for the battle and the
// menu tower to rebuild. The buttons reach the five slots through
// SpawnPanel, which calls them in the order that keeps their copies equal.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "platform/media/particle_effect.h"
#include "progress/tower.h"

namespace korvalin {

class Spawn : public Component {
public:
    static constexpr std::string_view kTypeName = "Spawn";

    static constexpr int kBurst = 20;  // particles of a purchase
    static constexpr int kFloorPriceStep = 200;
    static constexpr int kMaterialPriceStep = 75;
    static constexpr int kStatPriceStep = 100;
    static constexpr int kStatPriceFirst = 50;
    static constexpr float kFillStep = 0.2f;
    static constexpr float kStatUpgradeDivisor = 2.5f;  // the bar right after a stat purchase
    static constexpr float kShoottimeStep = tower::kIntervalStep;
    static constexpr float kNoWeaponDivisor = 5;  // bars of a floor without weapon

    // Fields in the order the panel's data knows them.
    Ref<Animator> Anim;                     // the slot's selection animation: bool "1"
    bool Auswahlbool = false;               // this slot is the selected one
    int Tuerme = 0;                         // floors bought beyond the ground floor ("Etagen")
    int ID = 0;                             // slot number 0-4
    int TurmUpgrade = 0;                    // material level of this floor
    std::vector<TemplateRef> Turm;          // floor models by material level
    std::vector<TemplateRef> Waffen;        // weapon models, entry kind - 1
    ObjectRef UI;                           // the slot's own controls, shown once it has a floor
    float fill1 = 0, fill2 = 0, fill3 = 0;  // bought stat levels 0-1 in steps of 0.2
    int Waffe = 0;                          // mounted weapon kind, 0 none
    std::vector<ObjectRef> imageComp;       // shared: the three stat progress bars (Image)
    std::vector<ObjectRef> WaffeBild;       // shared: the weapon card of each kind
    Ref<ParticleEffect> particlesys;        // the slot's purchase burst
    Ref<AudioSource> AudioWaffe;
    Ref<AudioSource> AudioAusw;
    Ref<AudioSource> AudioNeueE;
    Ref<AudioSource> AudioUpgrade;
    Ref<AudioSource> AudioUpgradeEtage;
    std::vector<ObjectRef> slider;                                      // shared: the three stat bars (Slider)
    float WaffeStats1 = 0.1f, WaffeStats2 = 0.05f, WaffeStats3 = 0.1f;  // bar base values
    Ref<Text> TextUpgradeE;                                             // shared: price of the next material level
    int UpgradeKosten = 150;                                            // price of this floor's next material level
    int UpgradeKosten2 = 150;                                           // base price of a material level
    Ref<Text> NewEtage;                                                 // shared: price of the next floor
    int NeueEtageKosten = 100;                                          // price of the first extra floor
    int Coin = 0;                                                       // balance as last read from the store
    int Upgrade1Kosten = kStatPriceFirst, Upgrade2Kosten = kStatPriceFirst, Upgrade3Kosten = kStatPriceFirst;
    std::array<int, 8> WaffeBuy{};            // purchase state per kind: 0 no, 1 mounted, 2 bought
    std::vector<ObjectRef> TextUpgradeStats;  // shared: the three stat price labels (Text)
    std::vector<ObjectRef> UpgradeStats;      // shared: the three stat-upgrade buttons
    std::vector<ObjectRef> WaffeTrans;        // shared: where each slot's weapon stands
    std::vector<ObjectRef> AuswählenTurm;     // this floor's selection control per material level
    std::vector<ObjectRef> WaffeBuyB;         // shared, per kind: buy button
    std::vector<ObjectRef> WaffeSelected;     // shared, per kind: mounted marker
    std::vector<ObjectRef> WaffeSelect;       // shared, per kind: mount button
    std::vector<ObjectRef> Highlight;         // shared: marks the selected slot
    Ref<Text> SliderUeberschrift;             // shared: the stat panel's header
    Ref<Image> SliderFarbe;                   // shared: tinted with the group colour
    Ref<Image> SliderBFarbe;
    std::vector<ObjectRef> SliderBild;  // shared: group pictures explosion, electricity, freeze, poison
    float Shoottime = 1;                // seconds between shots before the kind's divisor

    void Start() override;

    void neueEtage();  // buy the next floor; every slot counts it
    void Auswaelen();  // select this slot
    void Abwaelen();   // clear this slot's selection
    void Upgrade();    // the next material level of this floor
    void Upgrade_1();  // one step of stat 1 (damage)
    void Upgrade_2();  // one step of stat 2 (firing speed)
    void Upgrade_3();  // one step of stat 3 (side-effect chance)

    // The weapon handlers of kind k = 1..8: preview it, buy it for this
    // floor (and mount it), mount it when it was bought for this floor.
    void Waffe_(int kind);
    void BuyWaffe(int kind);
    void SelectWaffe(int kind);
    template <int K>
    void WaffeN() {
        Waffe_(K);
    }
    template <int K>
    void BuyWaffeN() {
        BuyWaffe(K);
    }
    template <int K>
    void SelectWaffeN() {
        SelectWaffe(K);
    }

private:
    enum class Mount { Buy, Select };

    void load();
    void start_as_selected();
    void mount(int kind, Mount how);
    void stat_upgrade(int n);

    // Panel pieces.
    void show_purchase_state(int kind);
    void show_group(int kind);
    void set_bars(float divisor);
    void set_bar(int n, float value);
    void set_progress();
    void hide_selection_controls();
    void show_material_price();
    void show_stat_prices();
    void build_floor_model();
    void build_weapon_model(int kind);
    void burst();

    float& fill(int n);
    int& stat_price(int n);
    float& stat_base(int n);
    float divisor() const;  // of the mounted kind, or the no-weapon divisor

    int fitted(std::string_view key, int value, int lowest, int highest, bool warn = true);
    float fitted(std::string_view key, float value, float lowest, float highest);
};

}  // namespace korvalin
