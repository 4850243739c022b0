// Session set-up from the stored settings: mode, goal, time limit, candy,
// shop decorations, music volume and the clean state of every load.
#include <sstream>

#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "session/session_helpers.h"

namespace sh {
namespace {

using test::sessionController;

// Stores settings in a fresh engine, loads a scene and then checks the session controller's
// fields, the HUD labels and the log. Much of that state is static, so it outlives any one engine,
// which is why the shared fields are reset before each test. Settings have to be stored before the
// load, because the session is set up from them there. Tests that loop over cases build an engine
// per case, so one case's settings cannot reach the next.
class SessionSetup : public ::testing::Test {
protected:
    void SetUp() override { test::resetSharedFields(); }
    std::unique_ptr<Engine> e = test::makeEngine();
};

TEST_F(SessionSetup, NoStoredModeIsFreePlayWithTheScenesGoalAndCandy) {
    // Both statics start at values the load must change, so the checks below cannot pass on
    // leftovers.
    MainGameController::canUseCandy = false;
    MainGameController::requiredBalance = 3;
    test::loadGameScene(*e, "Game-vx");
    EXPECT_EQ(MainGameController::gameMode, "FREEPLAY");
    EXPECT_EQ(MainGameController::requiredBalance, 10000);
    EXPECT_TRUE(MainGameController::canUseCandy);
    EXPECT_EQ(MainGameController::gameTime, 0);
    test::runFrames(*e, 60);
    EXPECT_EQ(MainGameController::gameTime, 1);  // counting up
    EXPECT_EQ(test::labelText(*e, "HUD/GoalLabel"), "$10000");
    EXPECT_EQ(test::labelText(*e, "HUD/MoneyLabel"), "$0");
    EXPECT_EQ(e->time().targetFrameRate(), 50);
}

TEST_F(SessionSetup, TheGameSceneSeatsCustomersWhoOrderItsBurgersByName) {
    // Ordinary play: the first-order guide, which holds the session for its customer, was seen before.
    e->settings().setInt(keys::kGuideDone, 1);
    // The guide key has to be stored by now, or the guide would hold the session for its first
    // customer and too few orders would follow.
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 3000);
    // "Customer_<100..9999> would like a <product> and can wait for 30 seconds"
    const std::vector<std::string> products = {"Plain Burger", "Cheeseburger",        "Salad Burger",  "Garden Burger",
                                               "Onion Burger", "Pickle Cheeseburger", "Double Burger", "Deluxe Burger"};
    // Cuts the line at its fixed phrases: what stands between head and mid must be the number, and
    // what follows mid must be a product plus the tail.
    auto isOrderLine = [&](const std::string& line) {
        const std::string head = "Customer_", mid = " would like a ", tail = " and can wait for 30 seconds";
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (line.rfind(head, 0) != 0) return false;
        const size_t numEnd = line.find(mid);
        if (numEnd == std::string::npos) return false;
        const std::string number = line.substr(head.size(), numEnd - head.size());
        // Three or four digits without a leading zero are exactly 100 to 9999; "099" and "10000"
        // both fail.
        if (number.size() < 3 || number.size() > 4 || number[0] == '0' ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // The whole rest of the line is compared, so extra text after "30 seconds" or an unlisted
        // product fails.
        for (const std::string& p : products)
            if (line.substr(numEnd + mid.size()) == p + tail) return true;
        return false;
    };
    std::istringstream lines(e->log().captured());
    int orders = 0;
    // This filter is looser than isOrderLine on purpose: a malformed order line is reported as a
    // failure instead of being skipped.
    for (std::string line; std::getline(lines, line);)
        if (line.find(" would like a ") != std::string::npos) {
            EXPECT_TRUE(isOrderLine(line)) << line;
            ++orders;
        }
    // At 50 frames a second 3000 frames last 60 s, which gives orders at 2, 13, 24, 35, 46 and 57
    // s. Asking for four of those six leaves room for times when no seat is free.
    EXPECT_GE(orders, 4);  // one at 2 s, then one every 11 s while seats are free
}

TEST_F(SessionSetup, UnknownStoredModeIsPlayedAsFreePlayWithAWarning) {
    e->settings().setString(keys::kGameMode, "ARCADE");
    // A career goal that must be ignored: the goal stays 10000, not 400, once the mode falls back
    // to free play.
    e->settings().setInt(keys::kCareerGoalBallance, 400);
    test::loadFixture(*e, "session_diner");
    EXPECT_NE(e->log().captured().find("warning: stored \"gameMode\" is \"ARCADE\""), std::string::npos)
        << e->log().captured();
    EXPECT_EQ(MainGameController::gameMode, "FREEPLAY");
    EXPECT_EQ(MainGameController::requiredBalance, 10000);
    EXPECT_TRUE(MainGameController::canUseCandy);
    test::runFrames(*e, 25);
    EXPECT_EQ(test::labelText(*e, "HUD/Clock"), "00 : 01");  // the clock runs as in free play
}

TEST_F(SessionSetup, CareerTakesGoalTimeAndCandyFromTheStore) {
    struct Case {
        int storedCandy;
        bool candy;
    };
    // Only a stored 1 allows candy. The case with 2 follows the one with 1, so it also shows that
    // a load clears a static left true.
    for (Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        auto eng = test::makeEngine();
        eng->settings().setString(keys::kGameMode, "CAREER");
        eng->settings().setInt(keys::kCareerGoalBallance, 750);
        eng->settings().setInt(keys::kCareerAvailableTime, 120);
        eng->settings().setInt(keys::kCanUseCandy, c.storedCandy);
        test::loadFixture(*eng, "session_diner");
        SCOPED_TRACE("canUseCandy stored " + std::to_string(c.storedCandy));
        EXPECT_EQ(MainGameController::gameMode, "CAREER");
        EXPECT_EQ(MainGameController::requiredBalance, 750);
        EXPECT_EQ(sessionController(*eng)->availableTime, 120);
        EXPECT_EQ(MainGameController::canUseCandy, c.candy);
        test::runFrames(*eng, 1);
        // 120 s is 2 minutes and 0 seconds, and the first frame has not yet taken a second off.
        EXPECT_EQ(test::labelText(*eng, "HUD/Clock"), "02 : 00");
        EXPECT_EQ(test::labelText(*eng, "HUD/Goal"), "$750");
    }
}

TEST_F(SessionSetup, DecorationsFromEitherShopsKeys) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        std::vector<bool> shown;  // extra seat, jukebox, flowers
    };
    // A 3D shop key counts only when it holds 1, while each UI shop key counts with its item's own
    // number: seat 1, jukebox 2, flowers 3. Hence in "both shops" the jukebox stays hidden, as its
    // 3D shop key holds 2.
    const std::vector<Case> cases = {
        {"nothing bought", {}, {false, false, false}},
        {"3D shop seat", {{keys::shopItem(1), 1}}, {true, false, false}},
        {"3D shop jukebox", {{keys::shopItem(2), 1}}, {false, true, false}},
        {"3D shop flowers", {{keys::shopItem(3), 1}}, {false, false, true}},
        {"UI shop seat", {{keys::kBuyItemSeat, 1}}, {true, false, false}},
        {"UI shop jukebox", {{keys::kBuyItemJuke, 2}}, {false, true, false}},
        {"jukebox marker 1 is not bought", {{keys::kBuyItemJuke, 1}}, {false, false, false}},
        {"flowers marker 1 is not bought", {{keys::kBuyItemFlowers, 1}}, {false, false, false}},
        {"UI shop flowers", {{keys::kBuyItemFlowers, 3}}, {false, false, true}},
        {"both shops", {{keys::shopItem(3), 1}, {keys::kBuyItemSeat, 1}, {keys::shopItem(2), 2}}, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto eng = test::makeEngine();
        for (auto& [key, value] : c.stored) eng->settings().setInt(key, value);
        test::loadGameScene(*eng, "Game-vx");
        const auto& items = sessionController(*eng)->additionalItems;
        // Stops the test before the loop below could index past the end of a shorter list.
        ASSERT_EQ(items.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i]->activeSelf(), c.shown[i]) << "item " << i;
        // The count is logged once per load and is 3 whatever was bought.
        EXPECT_EQ(test::countLines(eng->log().captured(), "3"), 1);  // the number of decorations
    }
}

TEST_F(SessionSetup, MusicTakesTheStoredVolumeOnlyInSoundModesOneAndTwo) {
    struct Case {
        int sound;
        float expected;
    };
    // Modes 0 and 3 keep a volume of 1.0 although 0.25 is stored, so the stored value alone
    // changes nothing.
    for (Case c : {Case{1, 0.25f}, Case{2, 0.25f}, Case{0, 1.0f}, Case{3, 1.0f}}) {
        auto eng = test::makeEngine();
        eng->settings().setInt(keys::kSound, c.sound);
        eng->settings().setFloat(keys::kMusicVolume, 0.25f);
        test::loadFixture(*eng, "session_diner");
        EXPECT_FLOAT_EQ(sessionController(*eng)->MainMenuSound.component()->volume, c.expected) << "SOUND " << c.sound;
    }
}

TEST_F(SessionSetup, EveryLoadStartsFromACleanState) {
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 200);
    // Makes sure the first session really had customers; otherwise finding every seat free after
    // the second load would prove little.
    ASSERT_FALSE(test::customersOf(*e).empty());
    MainGameController::totalMoneyMade = -45;
    MainGameController::deliveryQueueItems = 4;
    MainGameController::deliveryQueueItemsContent = {1, 2, 2, 8};
    MainGameController::gameIsFinished = true;
    MainGameController::deliveryQueueIsFull = true;
    // The same engine loads again, so both the statics dirtied above and the state of the played
    // session must give way.
    test::loadFixture(*e, "session_diner");
    EXPECT_EQ(MainGameController::totalMoneyMade, 0);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
    EXPECT_FALSE(MainGameController::gameIsFinished);
    EXPECT_FALSE(MainGameController::deliveryQueueIsFull);
    EXPECT_EQ(MainGameController::maxSlotState, 6);
    EXPECT_EQ(MainGameController::globalTrashLoss, 15);
    // Looked up only after the second load, so that the checks read the new session's controller.
    auto* c = sessionController(*e);
    EXPECT_EQ(c->availableSeatForCustomers, std::vector<bool>(4, true));
    EXPECT_FALSE(c->canCreateNewCustomer);
    EXPECT_EQ(c->delay, 11);
    EXPECT_FALSE(c->nextButton->activeSelf());
}

TEST_F(SessionSetup, PlateIsFullFromTheFirstFrameAfterTheSixthItem) {
    test::loadFixture(*e, "session_diner");
    // One below the limit of 6 that a load sets in maxSlotState, so a frame must leave the flag
    // false.
    MainGameController::deliveryQueueItems = 5;
    test::runFrames(*e, 1);
    EXPECT_FALSE(MainGameController::deliveryQueueIsFull);
    MainGameController::deliveryQueueItems = 6;
    EXPECT_FALSE(MainGameController::deliveryQueueIsFull);  // not before the controller's next step
    test::runFrames(*e, 1);
    EXPECT_TRUE(MainGameController::deliveryQueueIsFull);
}

}  // namespace
}  // namespace sh
