#pragma once
// The career map: level buttons on pages that slide sideways under
// `masterHolder`, page arrows and a 3D back button, all tapped through the
// pick ray. A level tap writes the level's parameters to stored settings and
// starts the game scene 0.25 s later; it ends the visit's taps. A tap on a
// locked level (its collider is off, so the pick passes) shakes it and says
// which level opens it. A dot per page marks the page shown. A swipe sideways
// turns the page as the arrows do; the lift that ends it taps nothing.
//
// `userLevelAdvance` is the stored career progress as read when the map was
// created (before any level button's first frame); the level buttons read it.
#include <string>
#include <vector>

#include "front_end/timed_message.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class AudioSource;
class CareerLevelSetup;
class TextMesh;

class CareerMapManager : public Component {
    SH_COMPONENT(CareerMapManager)
public:
    static int userLevelAdvance;

    int currentHolderIndex = 1;  // page shown, counted from 1
    int totalButtonHolders = 3;
    ObjRef masterHolder;
    float masterHolderX = 0;  // where masterHolder rests on the current page
    ObjRef arrowPrev;         // the arrows are recognised by their names
    ObjRef arrowNext;
    // x distance between neighbouring pages: the width of the widest view (20:9), so a
    // phone's wide screen shows no tile of the page beside the one shown.
    float transitionAmount = 25;
    int totalLevels = 0;
    std::vector<ObjRef> levels;
    Ref<AudioSource> MainMenuSound;
    ClipRef menuTap;
    ClipRef refuseSfx;  // with the shake of a locked level
    bool canTap = false;
    float buttonAnimationSpeed = 9;
    PickHit hitInfo;  // the last pick
    Ray ray;
    std::vector<ObjRef> pageDots;       // one per page, in page order
    std::vector<MaterialRef> dotLooks;  // 0 another page, 1 the page shown
    Ref<TextMesh> messageLabel;         // what a tap on a locked level is told

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void update() override;

    Routine tapManager();
    Routine animateButton(ObjRef _btn);
    Routine startHolderTransition(int dir, float speed, float amount);
    // Plays `_sfx` on this object's sound source unless it is already playing.
    void playSfx(ClipRef _sfx);

private:
    void writeLevel(const CareerLevelSetup& level);
    void showPageDots();
    // +1 next page, -1 previous, 0 no swipe: how a press that lifts at `liftedAt` moved.
    int swipeDirection(const Vec2& liftedAt) const;
    // One page on (dir +1) or back (-1), as the arrows turn it; false at either end.
    bool turnPage(int dir, const ObjRef& arrow);
    Vec2 pressAt_{0};
    bool pressSeen_ = false;
    // True when the tap's ray meets a locked level, which then shakes and is explained.
    bool answerLockedTap();
    Routine showMessage(std::string text);
    std::vector<ObjRef> lockedLevels_;
    TimedMessage message_;
};

}  // namespace sh
