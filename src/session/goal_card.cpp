/*
 * Fills a label with the career level's number, money goal and time limit from the settings store,
 * shows the card and lets a routine hide it after showSeconds. In another mode start() hides the
 * card at once and starts no routine.
 */
#include "session/goal_card.h"

#include "front_end/settings_keys.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"

namespace sh {

void GoalCard::fields(FieldVisitor& f) {
    f("card", card);
    f("label", label);
    f("showSeconds", showSeconds);
}

void GoalCard::validate(Validation& v) {
    if (!card)
        v.fail("card", "names the picture to show");
    else if (card.get() == &gameObject())
        v.fail("card", "must be another object than the card's own (it hides it)");
    if (!label) v.fail("label", "names the TextMesh that says the goal");
    if (!(showSeconds > 0)) v.fail("showSeconds", "must be above 0");
}

std::string GoalCard::goalText(const TextTable& texts, int level, int goal, int seconds) {
    // A negative time counts as 0. Only the seconds are padded: 125 gives 125 % 60 = 5, padded to
    // "05", and 125 / 60 = 2, so the text reads "2:05".
    const int s = seconds < 0 ? 0 : seconds;
    std::string secs = std::to_string(s % 60);
    if (secs.size() < 2) secs.insert(0, 1, '0');
    return texts.format("goal.card",
                        {std::to_string(level), std::to_string(goal), std::to_string(s / 60) + ":" + secs});
}

void GoalCard::start() {
    GameObject* c = card.get();
    if (!c) return;
    // The session controller has read the mode by now (it does when it is created).
    if (MainGameController::gameMode != keys::kModeCareer) {
        c->setActive(false);
        return;
    }
    SettingsStore& s = engine().settings();
    if (TextMesh* t = label.component())
        t->setText(goalText(engine().texts(), s.getInt(keys::kCareerLevelId), s.getInt(keys::kCareerGoalBallance),
                            s.getInt(keys::kCareerAvailableTime)));
    c->setActive(true);
    startRoutine(showForAWhile());
}

Routine GoalCard::showForAWhile() {
    co_await seconds(showSeconds);
    // The reference is resolved again after the wait, because the object may have gone in the
    // meantime.
    if (GameObject* c = card.get()) c->setActive(false);
}

SH_REGISTER_COMPONENT(GoalCard);

}  // namespace sh
