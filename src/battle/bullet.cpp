#include "battle/bullet.h"

#include "battle/tags.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"

namespace korvalin {

namespace {
// Depths of the impact effects (smaller is drawn nearer).
constexpr float kPlayerExplosionDepth = 0;
constexpr float kEnemyExplosionDepth = -12.5f;
constexpr float kSplashDepth = -12.5f;
}  // namespace

void Bullet::Awake() {
    if (!rb) rb = Ref<Body>(object().ref(), object().get<Body>());
    if (!rb) return;
    // The weapon aims the projectile's down axis at the target.
    rb->AddForce(rotate(Vec2{0, 1}, object().rotation()) * -speed);
}

void Bullet::OnTriggerEnter(GameObject& other) {
    if (object().destroy_pending()) return;  // already spent on another floor this step
    if (!other.compare_tag(Gegner ? tags::Tower : tags::Gegner)) return;

    const Vec3 at = object().position();
    const float x = at.x + verschiebung;
    if (Explosion) {
        ExObj = instantiate(Ex, {x, at.y, Gegner ? kEnemyExplosionDepth : kPlayerExplosionDepth}, 0);
        if (ExObj) ExObj->local().scale = {Scale_.x, Scale_.y, 0};
    }
    if (Yellow) YellowObj = instantiate(YellowP, {x, at.y, kSplashDepth}, 0);
    if (Blue) BlueObj = instantiate(BlueP, {x, at.y, kSplashDepth}, 0);
    if (Green) GreenObj = instantiate(GreenP, {x, at.y, kSplashDepth}, 0);

    // A shake already running is not restarted.
    if (GameObject* camera = world().find_with_tag(tags::MainCamera))
        if (auto* shake = camera->get<Animator>(); shake && shake->IsInState(std::string(tags::CameraIdle)))
            shake->SetTrigger(std::string(Schwach ? tags::ShakeLight : tags::ShakeStrong));

    destroy(object());
}

}  // namespace korvalin
