/*
 * Settles which privacy address applies, then either waits for the player's choice or moves on at
 * once. awake stores the resolved address in the field, so the label and the link button use the
 * same one. start reads the stored agreement, and the continue button writes the value that start
 * tests for.
 */
#include "front_end/privacy_policy_controller.h"

#include "front_end/settings_keys.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

std::string PrivacyPolicyController::effectiveLink() const {
    return PrivacyPolicyLink.empty() ? engine().buildString("privacyPolicyUrl") : PrivacyPolicyLink;
}

// Tests the resolved address, so an empty scene field passes as long as the build setting supplies
// one.
void PrivacyPolicyController::validate(Validation& v) {
    const std::string link = effectiveLink();
    if (link.empty())
        v.fail("PrivacyPolicyLink", "no address: set it here or as \"privacyPolicyUrl\" in data/build.json");
    else if (!AppServices::isSafeUrl(link))
        v.fail("PrivacyPolicyLink", "\"" + link + "\" is not an http, https or mailto address");
}

void PrivacyPolicyController::awake() {
    PrivacyPolicyLink = effectiveLink();
    if (UiText* label = linkLabel.component()) label->setText(PrivacyPolicyLink);
}

// An agreement that was never stored reads as something other than 1, so the notice stays up on a
// first run.
void PrivacyPolicyController::start() {
    if (engine().settings().getInt(keys::kPolicyAgreed) != 1) return;
    engine().scenes().loadNext();
    gameObject().setActive(false);
}

void PrivacyPolicyController::OnClickContinueButton() {
    engine().scenes().loadNext();
    engine().settings().setInt(keys::kPolicyAgreed, 1);
    gameObject().setActive(false);
}

void PrivacyPolicyController::OnClickQuitButton() { engine().app().quit(); }

void PrivacyPolicyController::OnClickPrivayButton() { engine().app().openUrl(PrivacyPolicyLink); }

SH_REGISTER_COMPONENT(PrivacyPolicyController);

}  // namespace sh
