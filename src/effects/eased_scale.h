#pragma once
// One leg of an eased scale animation, shared by the heart beat and the
// menus' button presses: each step adds its increment to the progress and
// sets x and y eased from `from` to `to` (z stays as it is). The leg runs
// while the progress is at most 1, so its last step lands exactly on `to`.
#include "platform/core/game_object.h"
#include "platform/core/types.h"

namespace sh {

struct EasedScaleLeg {
    float fromX, fromY, toX, toY;
    float progress = 0;

    EasedScaleLeg(float fx, float fy, float tx, float ty) : fromX(fx), fromY(fy), toX(tx), toY(ty) {}
    EasedScaleLeg(const Vec3& from, const Vec3& to) : EasedScaleLeg(from.x, from.y, to.x, to.y) {}

    bool running() const { return progress <= 1; }
    void step(GameObject& o, float increment) {
        progress += increment;
        o.setLocalScale(Vec3(eased(fromX, toX, progress), eased(fromY, toY, progress), o.localScale().z));
    }
};

}  // namespace sh
