/*
 * Runs the career map: it turns pages, opens a tapped level and goes back to the menu. awake()
 * loads the progress into the shared userLevelAdvance; start() collects the locked buttons and
 * slides to the page that fits the progress. update() notes where a press went down and starts
 * tapManager(), which on a lift tells swipe, locked level, open level, arrow and back button
 * apart. turnPage() lowers canTap, and startHolderTransition() raises it again once the slide is
 * over and masterHolderX is the base for the next one.
 */
#include "front_end/career_map_manager.h"

#include <cmath>

#include "ads/korvel_sdk.h"
#include "effects/eased_scale.h"
#include "front_end/career_level_setup.h"
#include "front_end/settings_keys.h"
#include "front_end/tap_input.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

int CareerMapManager::userLevelAdvance = 0;

namespace {
constexpr const char* kLevelTag = "levelSelectionItem";
constexpr float kOpeningSlideSpeed = 10;
constexpr float kArrowSlideSpeed = 2.5f;
constexpr float kLevelStartDelay = 0.25f;
constexpr float kBackDelay = 1.0f;
constexpr float kButtonGrowth = 1.1f;
constexpr float kMessageSeconds = 2.5f;
// A swipe: a lift at least this share of the screen's width sideways from where the
// press went down, and more sideways than up or down.
constexpr float kSwipeShare = 0.08f;
constexpr float kSwipeSlant = 1.5f;
}  // namespace

void CareerMapManager::fields(FieldVisitor& f) {
    f("currentHolderIndex", currentHolderIndex);
    f("totalButtonHolders", totalButtonHolders);
    f("masterHolder", masterHolder);
    f("masterHolderX", masterHolderX);
    f("arrowPrev", arrowPrev);
    f("arrowNext", arrowNext);
    f("transitionAmount", transitionAmount);
    f("totalLevels", totalLevels);
    f("levels", levels);
    f("MainMenuSound", MainMenuSound);
    f("menuTap", menuTap);
    f("refuseSfx", refuseSfx);
    f("canTap", canTap);
    f("buttonAnimationSpeed", buttonAnimationSpeed);
    f("pageDots", pageDots);
    f("dotLooks", dotLooks);
    f("messageLabel", messageLabel);
}

void CareerMapManager::validate(Validation& v) {
    if (!masterHolder) v.fail("masterHolder", "the map needs the parent of its pages");
    if (totalButtonHolders < 1) v.fail("totalButtonHolders", "needs at least one page");
    if (currentHolderIndex < 1 || currentHolderIndex > totalButtonHolders)
        v.fail("currentHolderIndex", "must be a page from 1 to totalButtonHolders");
    // With a speed of 0 or below the progress of animateButton()'s legs would never pass 1, and
    // the routine would not end.
    if (!(buttonAnimationSpeed > 0)) v.fail("buttonAnimationSpeed", "must be above 0");
    // Slides start from masterHolderX and not from the holder's actual position, so a difference
    // would make the pages jump on the first slide.
    if (GameObject* h = masterHolder.get(); h && h->position().x != masterHolderX)
        v.fail("masterHolderX", "must equal the x position of masterHolder (" + formatFloat(h->position().x) + ")");
    if (!get<AudioSource>()) v.fail("menuTap", "the map needs an AudioSource on its own object for its sounds");
    if (!pageDots.empty() && static_cast<int>(pageDots.size()) != totalButtonHolders)
        v.fail("pageDots", "needs one dot per page (" + std::to_string(totalButtonHolders) + "), has " +
                               std::to_string(pageDots.size()));
    if (!pageDots.empty() && dotLooks.size() != 2) v.fail("dotLooks", "needs 2 looks: another page, the page shown");
}

void CareerMapManager::awake() {
    canTap = true;
    SettingsStore& s = engine().settings();
    // Read in awake() because CareerLevelSetup::start() already decides from it which buttons are
    // locked.
    userLevelAdvance = s.getInt(keys::kUserLevelAdvance, 0);
}

void CareerMapManager::start() {
    SettingsStore& s = engine().settings();
    const int sound = s.getInt(keys::kSound);
    if (sound == 2 || sound == 1)
        if (AudioSource* music = MainMenuSound.component()) music->setVolume(s.getFloat(keys::kMusicVolume));
    engine().app().keepScreenOn(true);
    // Locked levels stay locked for the visit: found once, for the taps that meet them.
    for (GameObject* o : engine().findAllWithTag(kLevelTag))
        if (auto* level = o->get<CareerLevelSetup>(); level && level->locked()) lockedLevels_.push_back(o->ref());
    // The opening page follows the progress; taps stay allowed during this slide.
    if (userLevelAdvance >= 11 && userLevelAdvance <= 20) {
        // Progress 11 to 20 opens one page further than the scene's own: from page 1 to page 2.
        currentHolderIndex += 1;
        startRoutine(startHolderTransition(1, kOpeningSlideSpeed, transitionAmount));
    } else if (userLevelAdvance >= 21 && userLevelAdvance <= 23) {
        // The direction stays 1 and the distance doubles, so a single slide crosses two pages.
        currentHolderIndex += 2;
        startRoutine(startHolderTransition(1, kOpeningSlideSpeed, 2 * transitionAmount));
    }
    showPageDots();
}

void CareerMapManager::showPageDots() {
    if (dotLooks.size() != 2) return;
    // Dots count from 0 and pages from 1: on page 2 the dot at index 1 gets the second look.
    for (size_t i = 0; i < pageDots.size(); ++i)
        if (GameObject* dot = pageDots[i].get())
            if (Renderer* r = dot->get<Renderer>())
                r->setSharedMaterial(dotLooks[static_cast<int>(i) + 1 == currentHolderIndex ? 1 : 0]);
}

bool CareerMapManager::answerLockedTap() {
    for (const ObjRef& ref : lockedLevels_) {
        GameObject* o = ref.get();
        // Locked buttons have their colliders off and escape pick(), so each one is tested here
        // against `ray`, which the pick() before this call has filled. Destroyed or inactive
        // buttons are passed over, and a negative result is a miss.
        const Collider* c = o && o->activeInHierarchy() ? o->get<Collider>() : nullptr;
        if (!c || c->intersect(ray) < 0) continue;
        auto* level = o->get<CareerLevelSetup>();
        playSfx(refuseSfx);
        startRoutine(level->shake());
        // The text receives the level before and the level itself: for level 5, "4" and "5".
        startRoutine(showMessage(engine().texts().format(
            "map.locked", {std::to_string(level->levelID - 1), std::to_string(level->levelID)})));
        return true;
    }
    return false;
}

Routine CareerMapManager::showMessage(std::string text) {
    return message_.show(*this, messageLabel, std::move(text), kMessageSeconds);
}

void CareerMapManager::update() {
    // Where the finger (or the mouse) went down: a lift far enough sideways is a swipe.
    const Input& in = engine().input();
    // Noted even while canTap is down, so that a lift is measured from the latest press and not
    // from an older one.
    if (in.mouseWentDown()) {
        pressAt_ = in.mousePosition();
        pressSeen_ = true;
    }
    if (canTap) startRoutine(tapManager());
}

int CareerMapManager::swipeDirection(const Vec2& liftedAt) const {
    if (!pressSeen_) return 0;  // the press went down before this scene
    const Vec2 d = liftedAt - pressAt_;
    const float needed = kSwipeShare * static_cast<float>(engine().screen().width());
    // On a screen 1000 wide a swipe needs 80 sideways. A lift 90 across and 50 up counts, as 1.5 *
    // 50 = 75; 90 across and 70 up does not, as that needs 105.
    if (std::fabs(d.x) < needed || std::fabs(d.x) < kSwipeSlant * std::fabs(d.y)) return 0;
    return d.x < 0 ? 1 : -1;  // the page follows the finger: a swipe to the left shows the next
}

bool CareerMapManager::turnPage(int dir, const ObjRef& arrow) {
    // Both ends are checked before anything changes, so a refused turn leaves page, dots and
    // canTap as they were. Of three pages, page 3 refuses 1 and page 1 refuses -1.
    if (dir > 0 && currentHolderIndex >= totalButtonHolders) return false;
    if (dir < 0 && currentHolderIndex < 2) return false;
    playSfx(menuTap);
    // A swipe passes an empty handle, as there is no arrow to animate.
    if (arrow) startRoutine(animateButton(arrow));
    canTap = false;
    currentHolderIndex += dir;
    showPageDots();
    // At this speed the slide lasts about 0.4 s, and its end is what allows taps again.
    startRoutine(startHolderTransition(dir, kArrowSlideSpeed, transitionAmount));
    return true;
}

void CareerMapManager::playSfx(ClipRef _sfx) { playIfIdle(get<AudioSource>(), _sfx); }

void CareerMapManager::writeLevel(const CareerLevelSetup& level) {
    storeCareerLevel(engine().settings(), level.level());
}

Routine CareerMapManager::tapManager() {
    Vec2 point;
    if (!tapPoint(engine().input(), TapMoment::Lift, point)) co_return;
    // A lift that ends a swipe turns the page and taps nothing.
    if (const int dir = swipeDirection(point); dir != 0) {
        if (!engine().physics().blocked(point)) turnPage(dir, ObjRef());
        co_return;
    }
    // Cleared first so that an object from an earlier tap cannot be taken for this one's hit.
    hitInfo = {};
    if (!engine().physics().pick(point, hitInfo, &ray) || !hitInfo.object) {
        // Under a card or a panel the tap is not the map's.
        if (!engine().physics().blocked(point)) answerLockedTap();
        co_return;
    }
    // A copy of the handle, because hitInfo is a member that the next tap's pick overwrites.
    const ObjRef hit = hitInfo.object;
    engine().log().info(hitInfo.object->name());

    if (hitInfo.object->tag() == kLevelTag) {
        canTap = false;
        playSfx(menuTap);
        startRoutine(animateButton(hit));
        // Stored before the wait, so the level's keys are in place when the game scene loads.
        if (auto* level = hitInfo.object->get<CareerLevelSetup>()) writeLevel(*level);
        co_await seconds(kLevelStartDelay);
        if (KorvelSDK* sdk = KorvelSDK::get()) sdk->HideBanner();
        engine().scenes().load("Game-vx");
        co_return;  // a level button's name is none of the names below
    }
    // This refers to the name inside the hit object, so it must not be read after the wait below.
    const std::string& name = hitInfo.object->name();
    if (name == "ArrowNext") {
        turnPage(1, hit);  // on the last page: nothing, not even a sound
    } else if (name == "ArrowPrev") {
        turnPage(-1, hit);
    } else if (name == "BackButton") {
        playSfx(menuTap);
        startRoutine(animateButton(hit));
        co_await seconds(kBackDelay);
        engine().scenes().load("Menu-vx");
    }
}

Routine CareerMapManager::animateButton(ObjRef _btn) {
    GameObject* b = _btn.get();
    if (!b) co_return;
    const Vec3 from = b->localScale();
    // All three axes are multiplied, but EasedScaleLeg uses only x and y, so z stays as it is.
    const Vec3 to = from * kButtonGrowth;
    for (EasedScaleLeg grow(from, to); grow.running();) {
        // The button may vanish during a wait, so its handle is resolved before every step.
        if (!(b = _btn.get())) co_return;
        grow.step(*b, engine().time().deltaTime() * buttonAnimationSpeed);
        co_await nextFrame();
    }
    if (!(b = _btn.get()) || b->localScale().x < to.x) co_return;  // something else resized it meanwhile
    for (EasedScaleLeg shrink(to, from); shrink.running();) {
        if (!(b = _btn.get())) co_return;
        shrink.step(*b, engine().time().deltaTime() * buttonAnimationSpeed);
        co_await nextFrame();
    }
}

Routine CareerMapManager::startHolderTransition(int dir, float speed, float amount) {
    float t = 0;
    while (t < 1) {
        t += engine().time().deltaTime() * speed;
        // Without a holder the loop still runs out its time, so canTap is raised in the end.
        if (GameObject* h = masterHolder.get()) {
            const Vec3 p = h->position();
            // With masterHolderX at 0 and an amount of 20, direction 1 eases x from 0 to -20; y
            // and z are kept.
            h->setPosition(Vec3(eased(masterHolderX, masterHolderX - amount * static_cast<float>(dir), t), p.y, p.z));
        }
        co_await nextFrame();
    }
    // Moved only after the loop, since each step eases from the old value; a later slide with
    // direction -1 then returns from -20 to 0.
    masterHolderX -= amount * static_cast<float>(dir);
    canTap = true;
}

SH_REGISTER_COMPONENT(CareerMapManager);
// userLevelAdvance is static and belongs to no single component, so it is registered apart from
// fields().
SH_REGISTER_SHARED(CareerMapManager,
                   [](FieldVisitor& f) { f("userLevelAdvance", CareerMapManager::userLevelAdvance); });

}  // namespace sh
