#pragma once
// The player's tower as the builder sells it and every other part of the game
// rebuilds it: its shape and its weapon kinds. The builder, the menu tower,
// the level, the match, the quests and the balance tool all take these from
// here.
//
// Places are numbered from 0 at the ground: places 0 to 4 hold floors (the
// ground floor and up to four bought ones, "Etagen" 0 to 4), and the place
// above the highest floor holds the top piece with the player's character,
// so place 5 never holds a floor. Each floor has a material level 0 to 7 and
// carries weapon kind 1 to 8, or none (0).
namespace korvalin::tower {

inline constexpr int kMaxExtraFloors = 4;                 // "Etagen" 0-4: floors bought beyond the ground floor
inline constexpr int kFloorPlaces = kMaxExtraFloors + 1;  // places 0-4 may hold a floor
inline constexpr int kTopPlace = kFloorPlaces;            // place 5 holds at most the top piece
inline constexpr int kPlaces = kTopPlace + 1;             // every place, the top one included
inline constexpr int kMaterials = 8;                      // material levels 0-7
inline constexpr int kTopMaterial = kMaterials - 1;
inline constexpr int kWeaponKinds = 8;  // kinds 1-8; 0 means no weapon
inline constexpr int kGroundKind = 1;   // the kind the ground floor carries until another is mounted

// A floor's seconds between shots as the builder sells them, before its
// kind's interval divisor: 1 s, lowered by kIntervalStep with each purchase
// of its second stat, which can be bought kIntervalPurchases times.
inline constexpr float kBaseInterval = 1;
inline constexpr float kIntervalStep = 0.1f;
inline constexpr int kIntervalPurchases = 5;

// What a weapon kind is wherever it appears: the builder's stat bars show
// base n + fill n / bar_divisor; the kind costs `price` coins on one floor;
// in battle the floor's saved interval is divided by interval_divisor; the
// laser kinds draw a beam instead of firing projectiles.
struct WeaponKind {
    float bar_divisor;
    int price;
    float interval_divisor;
    bool laser;
};

bool valid_kind(int kind);
// The kind's row; `kind` must be 1 to 8 (std::out_of_range otherwise).
const WeaponKind& weapon_kind(int kind);
// The interval divisor of a kind, 1 for no weapon or a kind outside 1-8.
float interval_divisor(int kind);
bool is_laser(int kind);

// The kind a floor carries: the stored one, but the ground floor always
// carries a weapon, kind 1 until the builder mounts another.
inline int carried_kind(int place, int stored) { return place == 0 && stored == 0 ? kGroundKind : stored; }

}  // namespace korvalin::tower
