#include "kitchen/tap_hand.h"

#include <algorithm>
#include <string_view>

#include "front_end/settings_keys.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/plate_controller.h"
#include "kitchen/station_rules.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "session/pause_manager.h"

namespace sh {

namespace {
// A press that travels less than this share of the screen's shorter side is a tap.
constexpr float kTapSlopShare = 0.03f;
constexpr float kTapSlopMinPixels = 6;

bool somethingInHand() { return IngredientsController::itemIsInHand || PlateController::plateInHand; }

float tapSlop(Engine& e) {
    const float side = static_cast<float>(std::min(e.screen().width(), e.screen().height()));
    return std::max(kTapSlopMinPixels, kTapSlopShare * side);
}

bool realReleased(const Input& in) { return in.touchCount() == 0 && !in.mouseHeld(); }

// The diner's own buttons over the kitchen: the pause button and the guide's Skip.
constexpr std::string_view kButtons[] = {"PauseBtn", "Guide-Skip"};

// Whether a press at `at` (going down or lifting) belongs to something other than the hand:
// a button, the screen-space UI or an ad card over the diner, or anything while the game is
// paused (the pause panel and what it covers).
bool forAButton(Engine& e, const Vec2& at) {
    if (PauseManager::isPaused || e.physics().blocked(at)) return true;
    RaycastHit hit;
    if (!e.physics().pick(at, hit) || !hit.object) return false;
    const std::string& name = hit.object->name();
    return std::find(std::begin(kButtons), std::end(kButtons), name) != std::end(kButtons);
}
}  // namespace

bool TapHand::on_ = false;
TapHand::State TapHand::state_ = TapHand::State::Free;
bool TapHand::pressing_ = false;
bool TapHand::forButton_ = false;
bool TapHand::still_ = false;
bool TapHand::letByTap_ = false;
bool TapHand::putsBack_ = false;
TapHand::Force TapHand::force_ = TapHand::Force::None;
Vec2 TapHand::pressAt_{0};
Vec2 TapHand::carryAt_{0};
Vec2 TapHand::leftAt_{0};
float TapHand::travel_ = 0;

void TapHand::fields(FieldVisitor& f) { f("handOffset", handOffset); }

void TapHand::validate(Validation& v) {
    if (!gameObject().get<Renderer>()) v.fail("handOffset", "the hand's object needs a Renderer to show the hand");
}

void TapHand::reset() {
    state_ = State::Free;
    pressing_ = forButton_ = still_ = letByTap_ = putsBack_ = false;
    force_ = Force::None;
    travel_ = 0;
}

void TapHand::awake() {
    reset();
    on_ = engine().settings().getInt(keys::kTapToMove) == 1;
    if (auto* r = gameObject().get<Renderer>()) r->setEnabled(false);
}

void TapHand::onDestroy() {
    on_ = false;
    reset();
}

void TapHand::update() {
    auto* r = gameObject().get<Renderer>();
    if (!r) return;
    const bool show = on_ && state_ != State::Free;
    if (show) gameObject().setPosition(pointerPoint(engine(), gameObject()) + handOffset);
    if (r->enabled() != show) r->setEnabled(show);
}

void TapHand::beginFrame(Engine& e) {
    putsBack_ = false;
    force_ = Force::None;
    if (!on_ || e.suspended()) return;
    const Input& in = e.input();
    if (in.mouseWentDown()) {
        pressing_ = true;
        pressAt_ = in.mousePosition();
        travel_ = 0;
        forButton_ = false;
    }
    // Only a carry looks: a button acts where the finger goes down (Skip) or lifts (pause).
    const bool carrying = state_ == State::Carrying;
    const Vec2 at = in.mousePosition();
    if (carrying && pressing_ && (in.mouseWentDown() || in.mouseWentUp()) && forAButton(e, at)) forButton_ = true;
    // What is carried stays where it is through a button's press and the pause, and follows the
    // pointer again once the pointer moves on from where it was left, or a press in the diner.
    if (carrying && ((pressing_ && forButton_) || PauseManager::isPaused)) {
        still_ = true;
        leftAt_ = at;
    } else if (!carrying || in.mouseWentDown() || at != leftAt_) {
        still_ = false;
    }
    if (!still_) carryAt_ = at;
    if (pressing_) travel_ = std::max(travel_, glm::distance(in.mousePosition(), pressAt_));
    const bool pressOver = pressing_ && realReleased(in);
    if (pressOver) pressing_ = false;
    const bool wasTap = travel_ <= tapSlop(e);
    switch (state_) {
        case State::Free:
            if (pressOver && wasTap && somethingInHand()) state_ = State::Carrying;
            break;
        case State::Carrying:
            if (!somethingInHand()) {
                state_ = State::Free;  // what was carried went on its own (the session ended)
            } else if (pressOver && !forButton_) {
                state_ = State::Letting;
                letByTap_ = wasTap;
            }
            break;
        case State::Letting:
            // Let go now, where the item was measured in the lift frame.
            state_ = State::Free;
            putsBack_ = letByTap_;
            force_ = Force::Released;
            return;
    }
    if (state_ != State::Free) force_ = Force::Held;
}

Vec2 TapHand::pointer(const Input& in) { return on_ && still_ ? carryAt_ : in.mousePosition(); }

bool TapHand::held(const Input& in) {
    if (force_ != Force::None) return force_ == Force::Held;
    return in.mouseHeld();
}

bool TapHand::released(const Input& in) {
    if (force_ != Force::None) return force_ == Force::Released;
    return realReleased(in);
}

bool TapHand::pickPoint(const Input& in, Vec2& out) {
    if (force_ != Force::None) return false;
    if (in.touchCount() > 0 && in.touchPhase() == TouchPhase::Moved) {
        out = in.touchPosition();
        return true;
    }
    if (in.mouseWentDown()) {
        out = in.mousePosition();
        return true;
    }
    return false;
}

bool TapHand::putsBack() { return on_ && putsBack_; }
bool TapHand::carrying() { return on_ && state_ != State::Free; }

SH_REGISTER_COMPONENT(TapHand);
SH_REGISTER_STARTUP(TapHand, [](Engine& e) { e.addFrameBeginHook([&e] { TapHand::beginFrame(e); }); });

}  // namespace sh
