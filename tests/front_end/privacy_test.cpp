// The privacy notice: it stays until continue or quit; continue stores
// "PolicyAgreed" = 1 and moves on to the next scene in build order, and every
// later start passes the notice in its first frame; quit stores nothing.
#include <filesystem>

#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Plays the privacy scene as a series of game starts that share one store file, so that an answer
// given in one start is met by the next. freshStore() clears the path first, together with the
// side files SQLite may keep beside a database, since leftovers of an earlier run could bring old
// data back; removing a file that does not exist is no error. start() then opens an engine on that
// path and loads the notice.
std::string freshStore(const std::string& name) {
    const std::string path = test::tempPath(name);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

std::unique_ptr<Engine> start(const std::string& store) {
    auto e = test::makeEngine({.settingsPath = store});
    test::loadGameScene(*e, "Privacy");
    return e;
}

TEST(Privacy, ContinuePassesTheNoticeForGood) {
    const std::string store = freshStore("privacy-continue.db");
    {
        auto e = start(store);
        // Sixty frames without input show that the notice does not pass by itself.
        test::runFrames(*e, 60);
        EXPECT_EQ(e->scenes().activeName(), "Privacy");
        EXPECT_TRUE(test::byName(*e, "PrivacyNotice")->activeSelf());
        bool noticeHidden = false;
        // Looks at the one moment when the next scene is requested but the old one is still there:
        // the notice must already be hidden by then. After the change its object can no longer be
        // looked up.
        e->addFrameEndHook([&] {
            if (!e->scenes().loadPending()) return;
            noticeHidden = !test::byName(*e, "PrivacyNotice")->activeSelf();
        });
        test::tapObject(*e, test::byName(*e, "Btn-Continue"));
        EXPECT_TRUE(noticeHidden);
        EXPECT_EQ(e->scenes().activeName(), "Splash");
        EXPECT_EQ(e->settings().getInt(keys::kPolicyAgreed), 1);
    }
    for (int run = 0; run < 2; ++run) {
        auto e = start(store);
        EXPECT_EQ(e->scenes().activeName(), "Privacy");
        e->runFrame();
        // The block above was the first start, so run 0 is reported as start 2.
        EXPECT_EQ(e->scenes().activeName(), "Splash") << "start " << run + 2;
    }
}

TEST(Privacy, QuitStoresNothingAndTheNoticeComesAgain) {
    const std::string store = freshStore("privacy-quit.db");
    {
        auto e = start(store);
        test::runFrames(*e, 2);
        test::tapObject(*e, test::byName(*e, "Btn-Quit"));
        EXPECT_TRUE(e->quitRequested());
        // Asks for the key itself, as a stored 0 would also count as something written.
        EXPECT_FALSE(e->settings().has(keys::kPolicyAgreed));
    }
    auto e = start(store);
    test::runFrames(*e, 60);
    EXPECT_EQ(e->scenes().activeName(), "Privacy");
    EXPECT_TRUE(test::byName(*e, "PrivacyNotice")->activeInHierarchy());
}

TEST(Privacy, NoticeShowsAndOpensTheBuildsAddress) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Privacy");
    e->runFrame();
    const std::string url = e->buildString("privacyPolicyUrl");
    // With an empty address the comparisons below could match without showing anything.
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(e->world().findByPath("PrivacyNotice/PolicyLink/Address")->get<UiText>()->text, url);
    test::tapObject(*e, test::byName(*e, "PolicyLink"));
    ASSERT_EQ(e->app().openedUrls().size(), 1u);
    EXPECT_EQ(e->app().openedUrls().front(), url);
    EXPECT_EQ(e->scenes().activeName(), "Privacy");
}

TEST(Privacy, AnAddressThatIsNotALinkIsRefused) {
    auto e = test::makeEngine();
    try {
        test::loadFixture(*e, "front2_privacy_badlink");
        // Reached only if the load does not throw. The refusal must be a DataError whose message
        // names both the quoted component and the rejected address, so that the faulty scene entry
        // can be found.
        FAIL() << "the scene was loaded";
    } catch (const DataError& err) {
        const std::string msg = err.what();
        EXPECT_NE(msg.find("\"PrivacyPolicyLink\""), std::string::npos) << msg;
        EXPECT_NE(msg.find("javascript:alert(1)"), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace sh
