#pragma once
// The splash screen: asks the advertising manager for a banner at once and
// opens the main menu 2 s later.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class SplashScript : public Component {
    SH_COMPONENT(SplashScript)
public:
    void methods(MethodTable& m) override {
        m("LoadMainMenu", [this] { LoadMainMenu(); });
    }
    void start() override;
    void LoadMainMenu();

    static constexpr float kSplashSeconds = 2.0f;
};

}  // namespace sh
