#pragma once
// The privacy notice: shown until the player accepts it once ("PolicyAgreed"
// = 1), passed in its first frame on every later start. Continue and the
// passing both load the next scene in build order and hide the notice.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace sh {

class PrivacyPolicyController : public Component {
    SH_COMPONENT(PrivacyPolicyController)
public:
    // Empty in the scene: the build setting "privacyPolicyUrl".
    std::string PrivacyPolicyLink;
    // The notice's label that shows the address (may be left out).
    Ref<UiText> linkLabel;

    void fields(FieldVisitor& f) override {
        f("PrivacyPolicyLink", PrivacyPolicyLink);
        f("linkLabel", linkLabel);
    }
    void methods(MethodTable& m) override {
        m("OnClickContinueButton", [this] { OnClickContinueButton(); });
        m("OnClickQuitButton", [this] { OnClickQuitButton(); });
        m("OnClickPrivayButton", [this] { OnClickPrivayButton(); });
    }
    void validate(Validation& v) override;
    void awake() override;
    void start() override;

    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

private:
    std::string effectiveLink() const;
};

}  // namespace sh
