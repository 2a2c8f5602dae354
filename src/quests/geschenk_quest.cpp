#include "quests/geschenk_quest.h"

#include "platform/core/services.h"

namespace korvalin {

namespace {
// Integers: lower bound included, upper excluded.
constexpr int kYMin = -180, kYMax = -130;
constexpr int kXMin = -350, kXMax = 170;
// A first x in this band (both ends included) is drawn again from the band to its right.
constexpr int kKeepOutFrom = -254, kKeepOutTo = -131;
constexpr int kSecondXMin = -130, kSecondXMax = 150;
constexpr float kScaleMin = 0.66f, kScaleMax = 1.0f;
constexpr float kDepth = 1;
}  // namespace

void GeschenkQuest::Start() {
    Random& r = random();
    int y = r.range(kYMin, kYMax);
    int x = r.range(kXMin, kXMax);
    if (x >= kKeepOutFrom && x <= kKeepOutTo) {
        y = r.range(kYMin, kYMax);
        x = r.range(kSecondXMin, kSecondXMax);
    }
    const float s = r.range(kScaleMin, kScaleMax);
    if (!Geschenk) return;
    Placed = instantiate(Geschenk, Vec3{0, 0, kDepth}, 0, &object());
    if (GameObject* gift = Placed.get()) {
        gift->local().position = Vec3{static_cast<float>(x), static_cast<float>(y), kDepth};
        gift->local().scale = Vec3{s, s, 1};
    }
}

}  // namespace korvalin
