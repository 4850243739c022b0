/*
 * Gives a level button its look and passes its parameters to the game through the settings store.
 * start() asks locked() once and sets collider, texts, material and pulse from the answer, so
 * userLevelAdvance must be loaded by then; CareerMapManager does that in awake().
 * storeCareerLevel() writes the parameters key by key and is called by the map before it loads the
 * game scene. shake() and its routine share shaking_ and rest_.
 */
#include "front_end/career_level_setup.h"

#include <cmath>

#include "effects/heart_beat_animation_effect.h"
#include "effects/side_shake.h"
#include "front_end/career_map_manager.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace {
constexpr Color kOpenColor{1, 1, 1, 1};
constexpr Color kLockedColor{1, 1, 1, 0.5f};
constexpr float kShakeWidth = 0.12f;  // local units
}  // namespace

void storeCareerLevel(SettingsStore& s, const CareerLevel& level) {
    s.setString(keys::kGameMode, keys::kModeCareer);
    s.setInt(keys::kCareerLevelId, level.levelID);
    s.setInt(keys::kCareerPrize, level.levelPrize);
    s.setInt(keys::kCareerGoalBallance, level.careerGoalBallance);
    s.setInt(keys::kCareerAvailableTime, level.careerAvailableTime);
    // The count tells how many of the numbered keys belong to this level: three products give a
    // count of 3 and keys for positions 0 to 2.
    s.setInt(keys::kAvailableProducts, static_cast<int>(level.availableProducts.size()));
    for (size_t i = 0; i < level.availableProducts.size(); ++i)
        s.setInt(keys::careerProduct(static_cast<int>(i)), level.availableProducts[i]);
    s.setInt(keys::kCanUseCandy, level.canUseCandy ? 1 : 0);
    s.setFloat(keys::kCareerTwoStarTimeShare, level.twoStarTimeShare);
    s.setFloat(keys::kCareerThreeStarTimeShare, level.threeStarTimeShare);
}

void CareerLevelSetup::fields(FieldVisitor& f) {
    f("label", label);
    f("starsLabel", starsLabel);
    f("levelID", levelID);
    f("levelPrize", levelPrize);
    f("careerGoalBallance", careerGoalBallance);
    f("careerAvailableTime", careerAvailableTime);
    f("canUseCandy", canUseCandy);
    f("availableProducts", availableProducts);
    f("twoStarTimeShare", twoStarTimeShare);
    f("threeStarTimeShare", threeStarTimeShare);
    f("lockedLook", lockedLook);
}

void CareerLevelSetup::validate(Validation& v) {
    if (levelID < 1) v.fail("levelID", "level ids count from 1, got " + std::to_string(levelID));
    if (levelPrize < 0) v.fail("levelPrize", "must not be negative, got " + std::to_string(levelPrize));
    if (careerGoalBallance < 1)
        v.fail("careerGoalBallance", "must be at least 1, got " + std::to_string(careerGoalBallance));
    if (careerAvailableTime < 1)
        v.fail("careerAvailableTime", "must be at least 1 s, got " + std::to_string(careerAvailableTime));
    if (availableProducts.empty()) v.fail("availableProducts", "a level needs at least one product");
    for (size_t i = 0; i < availableProducts.size(); ++i)
        if (availableProducts[i] < 1 || availableProducts[i] > kProductCount)
            v.fail("availableProducts", "entry " + std::to_string(i) + " is " + std::to_string(availableProducts[i]) +
                                            "; product numbers run from 1 to " + std::to_string(kProductCount));
    // One problem text covers both shares, so the field to blame is chosen here: the two-star
    // share if it lies outside 0 to 1, otherwise the three-star share.
    if (const std::string problem = starSharesProblem(twoStarTimeShare, threeStarTimeShare); !problem.empty())
        v.fail(twoStarTimeShare >= 0 && twoStarTimeShare <= 1 ? "threeStarTimeShare" : "twoStarTimeShare", problem);
    // start() passes over a missing part without a word, so these checks are what reports it.
    GameObject& o = gameObject();
    if (!o.get<Collider>()) v.fail("levelID", "the level button needs a collider");
    if (!o.get<Renderer>()) v.fail("levelID", "the level button needs a Renderer");
    if (!o.get<HeartBeatAnimationEffect>()) v.fail("levelID", "the level button needs a HeartBeatAnimationEffect");
}

// Level 1 is open at progress 0; level 5 is locked at 3 and open at 4.
bool CareerLevelSetup::locked() const { return CareerMapManager::userLevelAdvance < levelID - 1; }

void CareerLevelSetup::start() {
    GameObject& o = gameObject();
    const bool isLocked = locked();
    // With its collider off a locked button is not picked; the map tests the colliders of locked
    // buttons itself.
    if (Collider* c = o.get<Collider>()) c->setEnabled(!isLocked);
    // A locked level shows its padlock picture and no words.
    if (TextMesh* t = label.component()) t->setText(isLocked ? "" : std::to_string(levelID));
    if (TextMesh* t = starsLabel.component()) {
        const int stars = storedCareerResult(engine().settings(), levelID).stars;
        t->setText(isLocked ? "" : starText(stars));
    }
    if (Renderer* r = o.get<Renderer>()) {
        // The material is swapped before the colour is set, so that the dimming applies to the
        // look the button ends up with.
        if (isLocked && lockedLook) r->setSharedMaterial(lockedLook);
        r->setColor(isLocked ? kLockedColor : kOpenColor);
    }
    // An open level that is not the next one to play keeps the enabled state the scene gave its
    // pulse.
    if (auto* pulse = o.get<HeartBeatAnimationEffect>()) {
        if (isLocked)
            pulse->setEnabled(false);
        else if (CareerMapManager::userLevelAdvance == levelID - 1)
            pulse->setEnabled(true);
    }
}

// This is a plain function that returns sideShake()'s routine, so the check of shaking_ and the
// copy into rest_ happen during the call itself.
Routine CareerLevelSetup::shake() {
    // The resting place is taken once a shake starts; a tap during it starts none.
    if (!shaking_) rest_ = gameObject().localPosition();
    // Each of the four swings takes 0.1 s and reaches up to 0.12 to either side of rest_.
    return sideShake(*this, shaking_, kShakeWidth, [this](float dx) {
        gameObject().setLocalPosition(rest_ + Vec3(dx, 0, 0));
        return true;
    });
}

SH_REGISTER_COMPONENT(CareerLevelSetup);

}  // namespace sh
