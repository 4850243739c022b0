// How many full-screen ads a new player meets in the first five minutes, through the
// real scenes: from the privacy notice through the menu's settings, free play, the
// pause, a coin pack and the exit question, again and again, as a player who taps
// every button that asks for an ad. With the shipped frequency cap that is at most
// three; without it (every ad the game asks for) it is many more.
#include <vector>

#include <gtest/gtest.h>

#include "front_end/flow_support.h"
#include "platform/ads/local_ad_service.h"
#include "platform/ui/ui.h"

namespace sh {
namespace {

constexpr int64_t kFiveMinutesUs = 300'000'000;

class NewPlayer {
public:
    explicit NewPlayer(Engine& e) : e_(e), player_(e) {
        e.addFrameEndHook([this] {
            LocalAdService* ads = LocalAdService::of(e_);
            if (ads && ads->fullScreenShows() > static_cast<int>(shows_.size()))
                shows_.push_back(e_.time().unscaledMicros());
        });
    }

    // The wall-time moments at which full-screen ads started in the first five minutes.
    std::vector<int64_t> play() {
        test::loadGameScene(e_, e_.scenes().buildOrder().front());
        if (!tap("Btn-Continue") || !player_.waitForScene("Menu-vx", 200)) return shows_;
        bool guideSeen = false;
        while (e_.time().unscaledMicros() < kFiveMinutesUs && !::testing::Test::HasFailure()) {
            if (tap("Btn-Settings")) tap("Btn-SettingsOk");
            if (tap("Btn-Play") && tap("Btn-FreePlay") && player_.waitForScene("Game-vx")) {
                if (!guideSeen) guideSeen = tap("Guide-Skip");
                test::runFrames(e_, 250);
                if (tap("PauseBtn") && tap("Btn-Menu")) player_.waitForScene("Menu-vx");
            }
            if (tap("Btn-BuyCoins") && tap("coinpack_1") && tap("Btn-Back")) player_.waitForScene("Menu-vx");
            if (tap("Btn-Exit")) tap("Btn-ExitNo");
        }
        std::erase_if(shows_, [](int64_t at) { return at >= kFiveMinutesUs; });
        return shows_;
    }

private:
    // A UI button or a 3D control, once no ad covers it.
    bool tap(const std::string& name) {
        GameObject* o = nullptr;
        if (!player_.runUntil([&] { return (o = e_.world().findByName(name)) != nullptr; }, 400, name)) return false;
        return o->get<UiButton>() ? player_.tapButton(name) : player_.tapThing(name);
    }

    Engine& e_;
    test::Player player_;
    std::vector<int64_t> shows_;
};

TEST(AdRate, ANewPlayersFirstFiveMinutesSeeAtMostThreeFullScreenAds) {
    test::EngineOptions shipped;
    shipped.shippedAdCap = true;
    auto capped = test::makeEngine(shipped);
    const float window = LocalAdService::of(*capped)->settings().fullScreenMinSeconds;
    ASSERT_EQ(window, 120.0f) << "the shipped cap";
    const std::vector<int64_t> shows = NewPlayer(*capped).play();
    EXPECT_GE(shows.size(), 1u);
    EXPECT_LE(shows.size(), 3u);
    for (size_t i = 1; i < shows.size(); ++i) EXPECT_GE(shows[i] - shows[i - 1], 120'000'000) << i;
    RecordProperty("fullScreenAdsWithCap", static_cast<int>(shows.size()));

    // The same taps without the cap: the game asks for many more.
    auto uncapped = test::makeEngine();
    const std::vector<int64_t> asked = NewPlayer(*uncapped).play();
    EXPECT_GT(asked.size(), 3 * shows.size());
    RecordProperty("fullScreenAdsWithoutCap", static_cast<int>(asked.size()));
}

}  // namespace
}  // namespace sh
