#pragma once
// A fixture level for the enemy gunner: three player floors on the left, and
// one gunner on the right whose muzzle points along its projectiles' down
// axis. Draws are rigged where the test needs them.
#include <string>

#include "battle/schiessen_gegner.h"
#include "platform/media/line.h"
#include "progress/keys.h"
#include "shots/shots_support.h"

namespace korvalin::test {

class GunnerTest : public ShotsTest {
protected:
    static constexpr float kInterval = 1;  // the gunner's Shoottime, kept unjittered by a rigged draw

    // The gunner; `laser` gives it a beam and no muzzle flash.
    // The JSON strings below keep their layout as data: no formatting.
    // clang-format off
    std::string gunner_json(bool laser, const std::string& projectile = "GBullet3") const {
        return R"({"name": "Waffe", "position": [7, 2, 0],
            "components": [
              {"type": "Collider", "size": [1, 1], "trigger": true},
              {"type": "SchießenGegner", "FirePoint": "Waffe/Drehteil/FirePoint", "Waffedrehen": "Waffe/Drehteil",
               "Muni": ")" + projectile + R"(", "Shoottime": 1, "Laser": )" + (laser ? "true" : "false") +
               (laser ? R"(, "linerenderer": "Beam", "LaserObj": "Beam")" : R"(, "Particle": "MuzzleFlash")") + R"(}],
            "children": [{"name": "Drehteil", "children": [{"name": "FirePoint", "position": [0.8, 0, 0], "rotation": 90}]}]})" +
               (laser ? R"(, {"name": "Beam", "active": false, "components": [{"type": "Line"}]})" : "");
    }
    // clang-format on
    static constexpr std::string_view kFloors = R"(
        {"name": "Tower 1", "tag": "Tower", "position": [-7, 0.7, 0]},
        {"name": "Tower 2", "tag": "Tower", "position": [-7, 2.1, 0]},
        {"name": "Tower 3", "tag": "Tower", "position": [-7, 3.5, 0]})";

    // Builds the level. `draws` are queued first: the interval jitter, the
    // target-change delay, then target draws.
    void level(int etagen, std::initializer_list<double> draws, bool laser = false) {
        if (etagen >= 0) store().WriteInt(keys::Etagen, etagen);
        queue({kInterval, 29});
        queue(draws);
        build("[" + std::string(kCamera) + "," + std::string(kFloors) + "," + gunner_json(laser) + "]");
        watch(shots);
        watch(flashes);
    }
    void queue(std::initializer_list<double> draws) {
        for (double d : draws) engine().random().queue(d);
    }

    SchießenGegner& gunner() { return component<SchießenGegner>("Waffe"); }
    GameObject& floor(int n) { return object("Tower " + std::to_string(n)); }
    GameObject* target() { return gunner().Target.get(); }

    // Game time of the gunner's scene start (its first frame).
    static constexpr double kStart = 1.0 / 60;
    // The first shot: 0.66 s to the first draw, 0.5 s to its look-up, one interval.
    static constexpr double kFirstShot = kStart + 0.66 + 0.5 + kInterval;

    Sightings shots = Sightings::tagged("GBullet3");
    Sightings flashes = Sightings::named("MuzzleFlash");
};

}  // namespace korvalin::test
