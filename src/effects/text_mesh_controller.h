#pragma once
// A floating text: shows myText, grows frame by frame while moving up until
// its local scale x reaches 2.0, then rises slowly for 2 s of game time and
// removes itself. The creator sets myText in the frame it creates the text;
// the text is read before the first frame, so a later change is not shown.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TextMeshController : public Component {
    SH_COMPONENT(TextMeshController)
public:
    // Set by the creator in the frame it creates the text.
    std::string myText;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;

    Routine scaleUp();
};
}  // namespace sh
