// The main menu ("Menu-vx") through the real scene: the starting coins, the
// music slider and "musicvolume", the time scale, the "Coins: $" label, the
// panels and the two store pages.
#include <gtest/gtest.h>

#include "front_end/main_menu_script.h"
#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Plays the menu scene from outside: a test builds an engine, puts any starting settings in place,
// and only then calls load(), so that the scene starts from them. Frames and taps follow, and the
// outcome is read back from the settings store, the scene's objects or the engine. obj() records a
// missing name as a failure but still returns null, so shown() and musicVolume(), which use the
// result at once, need a name the scene has.
struct Menu {
    std::unique_ptr<Engine> e = test::makeEngine();
    void load() { test::loadGameScene(*e, "Menu-vx"); }
    GameObject* obj(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    bool shown(const std::string& name) { return obj(name)->activeInHierarchy(); }
    float musicVolume() { return obj("Music")->get<AudioSource>()->volume; }
};

TEST(MenuCoins, ZeroBecomesHundredAnyOtherValueIsLeftAlone) {
    struct Case {
        bool present;
        int stored, expected;
    };
    // An absent balance and a stored 0 both end at 100, while 1 and -20 stay: the grant depends on
    // the balance being exactly zero, not on it being low.
    const Case cases[] = {{false, 0, 100},  {true, 0, 100},   {true, 1, 1},
                          {true, 100, 100}, {true, -20, -20}, {true, 2500, 2500}};
    for (const Case& c : cases) {
        Menu m;
        if (c.present) m.e->settings().setInt(keys::kCoin, c.stored);
        m.load();
        test::runFrames(*m.e, 2);
        EXPECT_EQ(m.e->settings().getInt(keys::kCoin), c.expected) << "stored " << c.stored;
    }
}

TEST(MenuMusic, FreshStoreStartsTheSliderAndMusicAtTheLowestValue) {
    Menu m;
    m.load();
    test::runFrames(*m.e, 3);
    EXPECT_EQ(test::byName(*m.e, "MusicSlider")->get<UiSlider>()->value, 0.0f);
    EXPECT_EQ(m.musicVolume(), 0.0f);
    // has() proves that the menu wrote the key; the 0 read on the next line could not tell a
    // stored zero from a default.
    EXPECT_TRUE(m.e->settings().has(keys::kMusicVolume));
    EXPECT_EQ(m.e->settings().getFloat(keys::kMusicVolume), 0.0f);
}

TEST(MenuMusic, StoredVolumeStartsTheSlider) {
    Menu m;
    m.e->settings().setFloat(keys::kMusicVolume, 0.4f);
    m.load();
    m.e->runFrame();
    EXPECT_EQ(test::byName(*m.e, "MusicSlider")->get<UiSlider>()->value, 0.4f);
    EXPECT_EQ(m.musicVolume(), 0.4f);
}

TEST(MenuMusic, SliderMusicAndStoredVolumeFollowEachOtherInTheSameFrame) {
    Menu m;
    m.load();
    test::tapObject(*m.e, m.obj("Btn-Settings"));
    ASSERT_TRUE(m.shown("MusicSlider"));
    UiSlider* slider = m.obj("MusicSlider")->get<UiSlider>();
    const Vec4 r = slider->screenRect();
    // The rectangle is x, y, width, height, so this is the slider's middle line. With x = 100 and
    // a width of 200, the touch below lands at 100 + 200 * 0.75 = 250, three quarters of the way
    // along.
    const float y = r.y + r.w * 0.5f;
    m.e->runFrame();  // the finger is off the screen for a frame between two touches
    m.e->input().push({InputEvent::Type::TouchDown, Vec2(r.x + r.z * 0.75f, y)});
    m.e->runFrame();
    // The value comes from screen arithmetic and needs a tolerance. The music and the store take
    // the slider's own value, so they are compared exactly, after a single frame.
    EXPECT_NEAR(slider->value, 0.75f, 1e-4f);
    EXPECT_EQ(m.musicVolume(), slider->value);
    EXPECT_EQ(m.e->settings().getFloat(keys::kMusicVolume), slider->value);
    m.e->input().push({InputEvent::Type::TouchMove, Vec2(r.x + r.z * 0.25f, y)});
    m.e->runFrame();
    EXPECT_NEAR(slider->value, 0.25f, 1e-4f);
    EXPECT_EQ(m.musicVolume(), slider->value);
    EXPECT_EQ(m.e->settings().getFloat(keys::kMusicVolume), slider->value);
    m.e->input().push({InputEvent::Type::TouchUp, Vec2(-1)});
    test::runFrames(*m.e, 2);
    // Also with the settings panel closed, the stored volume keeps following the slider.
    test::tapObject(*m.e, m.obj("Btn-SettingsOk"));
    // Closing the panel hides the slider without destroying it, so the pointer taken earlier still
    // holds. The value is set in code, with no touch involved.
    slider->setValue(0.6f);
    m.e->runFrame();
    EXPECT_EQ(m.musicVolume(), 0.6f);
    EXPECT_EQ(m.e->settings().getFloat(keys::kMusicVolume), 0.6f);
}

TEST(MenuTime, EnteringTheMenuSetsTheTimeScaleBackToOne) {
    // 0 is the frozen case: if the scale stayed there, scaled time in the menu would stand still.
    for (float before : {0.0f, 0.5f, 3.0f}) {
        Menu m;
        m.e->time().setTimeScale(before);
        m.load();
        EXPECT_EQ(m.e->time().timeScale(), 1.0f) << "from " << before;
    }
}

TEST(MenuCoinsLabel, ShowsTheWalletAndFollowsIt) {
    struct Case {
        bool present;
        int stored;
        const char* text;
    };
    // An absent balance is the first start: the menu's grant of 100 shows from the first frame.
    const Case cases[] = {{false, 0, "Coins: $100"}, {true, 350, "Coins: $350"}, {true, -5, "Coins: $-5"}};
    for (const Case& c : cases) {
        Menu m;
        if (c.present) wallet::set(m.e->settings(), c.stored);
        m.load();
        m.e->runFrame();
        TextMesh* label = m.obj("PlayerMoney")->get<TextMesh>();
        EXPECT_EQ(label->text, c.text);
        // Changed after the label has already shown the first balance, so a text built once at
        // load would fail; the label gets one frame to catch up.
        wallet::set(m.e->settings(), 999);
        test::runFrames(*m.e, 1);
        EXPECT_EQ(label->text, "Coins: $999") << "the label follows the balance";
    }
}

TEST(MenuPanels, EachButtonShowsItsPanelAndReturnsToTheMenu) {
    struct Step {
        const char* button;
        const char* shownAfter;
    };
    // The order matters, because one menu walks through all the steps: Btn-Later is tapped while
    // the panel opened by Btn-RateUs is up. Btn-MoreApps has no panel and must leave the menu
    // showing.
    const Step steps[] = {{"Btn-Settings", "SettingPanel"}, {"Btn-SettingsOk", "MainMenu"},
                          {"Btn-RateUs", "RateUsPanel"},    {"Btn-Later", "MainMenu"},
                          {"Btn-Exit", "ExitPanel"},        {"Btn-ExitNo", "MainMenu"},
                          {"Btn-MoreApps", "MainMenu"}};
    Menu m;
    m.load();
    const char* panels[] = {"MainMenu", "SettingPanel", "RateUsPanel", "ExitPanel"};
    for (const Step& s : steps) {
        test::tapObject(*m.e, m.obj(s.button));
        // Checks the hidden panels too: after Btn-Settings, SettingPanel must be shown and the
        // other three not. The std::string makes this a comparison of text; two plain char
        // pointers would compare addresses.
        for (const char* p : panels) EXPECT_EQ(m.shown(p), std::string(p) == s.shownAfter) << s.button << ": " << p;
    }
    EXPECT_FALSE(m.e->quitRequested());
    test::tapObject(*m.e, m.obj("Btn-Exit"));
    test::tapObject(*m.e, m.obj("Btn-ExitYes"));
    EXPECT_TRUE(m.e->quitRequested());
}

TEST(MenuStore, RateOpensTheAppPageAndMoreGamesTheDeveloperPage) {
    Menu m;
    m.load();
    // Held by reference, so the list grows with the taps below: one entry after Btn-MoreApps, two
    // after Btn-Rate.
    const auto& opened = m.e->app().openedUrls();
    const std::string base = m.e->buildString("storeBaseUrl");
    test::tapObject(*m.e, m.obj("Btn-MoreApps"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], base + "/store/apps/developer?id=" + m.e->buildString("developerStoreId"));
    EXPECT_TRUE(m.shown("MainMenu"));
    test::tapObject(*m.e, m.obj("Btn-RateUs"));
    test::tapObject(*m.e, m.obj("Btn-Rate"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], base + "/store/apps/details?id=" + m.e->buildString("appStoreId"));
    EXPECT_TRUE(m.shown("MainMenu"));
    EXPECT_FALSE(m.shown("RateUsPanel"));
}

TEST(MenuStore, DeveloperNameWithSpacesIsWrittenWithPlus) {
    Menu m;
    m.e->overrideBuildSetting("developerStoreId", "Stack House Games");
    m.load();
    EXPECT_EQ(m.obj("MenuSystem")->get<MainMenuScript>()->developerPageUrl(),
              m.e->buildString("storeBaseUrl") + "/store/apps/developer?id=Stack+House+Games");
}

TEST(MenuPlay, PlayStoresFreePlayAndOpensTheModeSelection) {
    Menu m;
    // Starts from career, so the free play found afterwards must have been written by the tap.
    m.e->settings().setString(keys::kGameMode, keys::kModeCareer);
    m.load();
    test::tapObject(*m.e, m.obj("Btn-Play"));
    EXPECT_EQ(m.e->settings().getString(keys::kGameMode), keys::kModeFreeplay);
    EXPECT_EQ(m.e->scenes().activeName(), "mode");
}

}  // namespace
}  // namespace sh
