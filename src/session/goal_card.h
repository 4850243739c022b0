#pragma once
// The card that says a career level's goal ("Level 3: earn $80 in 2:00")
// during the two seconds before the first customer comes. It is only a
// picture: it takes no touch (no collider) and stops no clock; free play shows
// none. The component stays on an object that is always active and shows or
// hides `card`, the picture and its words.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/text_table.h"

namespace sh {

class TextMesh;

class GoalCard : public Component {
    SH_COMPONENT(GoalCard)
public:
    ObjRef card;
    Ref<TextMesh> label;
    float showSeconds = 2.0f;  // game time, as the wait for the first customer

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;

    // "Level N: earn $G in M:SS".
    static std::string goalText(const TextTable& texts, int level, int goal, int seconds);

private:
    Routine showForAWhile();
};

}  // namespace sh
