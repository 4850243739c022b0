// "Save replay" on the game scene's pause panel: offered only while the session is
// recorded where the platform can hand the recording over (the browser), and a tap
// on it hands over the recording as it stands.
#include <gtest/gtest.h>

#include "platform/system/app_services.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The app goes out of sight: the game pauses itself (without an ad that could cover the panel).
void loseFocus(Engine& e) {
    e.input().push({InputEvent::Type::FocusLost});
    e.runFrame();
}

TEST(PauseReplay, SaveReplayIsOfferedOnlyWhereAReplayCanBeHandedOver) {
    struct Case {
        const char* name;
        bool source, saver, offered;
    };
    const Case cases[] = {
        {"nothing recorded", false, false, false},
        {"recorded, no way to hand it over (the desktop's --record file)", true, false, false},
        {"recorded in the browser", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = test::makeEngine();
        e->settings().setInt("guideDone", 1);
        std::vector<std::string> saved;
        if (c.source) e->app().setReplaySource([] { return std::string("# stackhouse replay {}\n1 time 20000us\n"); });
        if (c.saver) e->app().setReplaySaver([&](const std::string& text) { saved.push_back(text); });
        test::loadGameScene(*e, "Game-vx");
        test::runFrames(*e, 10);
        loseFocus(*e);
        ASSERT_TRUE(test::byName(*e, "PausePanel")) << "the pause panel shows";
        GameObject* button = test::byName(*e, "Btn-SaveReplay");
        ASSERT_EQ(button != nullptr, c.offered);
        if (!button) continue;
        EXPECT_EQ(button->parent(), test::byName(*e, "PausePanel"));
        EXPECT_TRUE(button->activeInHierarchy());
        test::tapObject(*e, button);
        test::runFrames(*e, 3);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0], "# stackhouse replay {}\n1 time 20000us\n");
        // Paused again later: still the one button.
        test::tapObject(*e, test::byName(*e, "Btn-Resume"));
        test::runFrames(*e, 3);
        loseFocus(*e);
        int buttons = 0;
        e->world().forEach([&](GameObject& o) { buttons += o.name() == "Btn-SaveReplay" && !o.destroyed(); });
        EXPECT_EQ(buttons, 1);
    }
}

}  // namespace
}  // namespace sh
