// The clock, the money labels and the end of a session: a career level lost
// when time runs out, won when the goal is reached (paying the prize once),
// always ended once its time is up; free play running on past its goal.
#include <gtest/gtest.h>

#include "session/session_helpers.h"

namespace sh {
namespace {

using test::sessionController;

// Each test gets a new engine from the member initializer, then SetUp() clears the shared fields
// before the body runs. The body stores its settings, loads the fixture scene and steps frames of
// 0.02 s, so 50 frames are one second.
class SessionClock : public ::testing::Test {
protected:
    void SetUp() override { test::resetSharedFields(); }
    // Writes the stored keys of a career level; the tests call it before loading the scene. It
    // writes through `e`, so a test that replaces the engine has to do so first.
    void career(int seconds, int goal) {
        e->settings().setString(keys::kGameMode, "CAREER");
        e->settings().setInt(keys::kCareerAvailableTime, seconds);
        e->settings().setInt(keys::kCareerGoalBallance, goal);
    }
    std::string clock() { return test::labelText(*e, "HUD/Clock"); }
    AudioSource* source() { return sessionController(*e)->get<AudioSource>(); }
    // A missing material or texture gives an empty name, so the comparison fails with a readable
    // message instead of reading through null.
    std::string statusTexture() {
        const Material* m = sessionController(*e)->endGameStatus.component()->currentMaterial();
        return m && m->texture ? m->texture->name : std::string();
    }
    std::unique_ptr<Engine> e = test::makeEngine();
};

TEST_F(SessionClock, CareerShowsTheTimeLeftRoundedUp) {
    career(300, 100);
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 1);
    EXPECT_EQ(clock(), "05 : 00");
    // One frame leaves 299.98 s: the label rounds up to 300 and shows five minutes, while gameTime
    // drops the fraction and gives 299.
    EXPECT_EQ(MainGameController::gameTime, 299);
    test::runFrames(*e, 50);  // 1.02 s
    EXPECT_EQ(clock(), "04 : 59");
    // After 51 frames 298.98 s are left, so the label stands for 299 s and gameTime for 298.
    EXPECT_EQ(MainGameController::gameTime, 298);
    auto* c = sessionController(*e);
    EXPECT_EQ(c->minutes, 4);
    EXPECT_EQ(c->seconds, 59);
    EXPECT_EQ(c->remainingTime, "04 : 59");
}

TEST_F(SessionClock, CareerIsLostInTheFirstFrameWithLessThanASecondLeft) {
    career(2, 100);
    test::loadFixture(*e, "session_diner");
    MainGameController::totalMoneyMade = 0;
    test::runFrames(*e, 50);  // exactly 1 s left
    EXPECT_FALSE(MainGameController::gameIsFinished);
    EXPECT_EQ(MainGameController::gameTime, 1);
    test::runFrames(*e, 1);
    EXPECT_TRUE(MainGameController::gameIsFinished);
    // With 0.98 s left the whole seconds reach 0, and that ends the level, although the label,
    // rounded up, still shows one second.
    EXPECT_EQ(MainGameController::gameTime, 0);
    EXPECT_EQ(clock(), "00 : 01");
    EXPECT_EQ(test::countLines(e->log().captured(), "Time is up! You have failed :("), 1);
    auto* c = sessionController(*e);
    EXPECT_TRUE(c->endGamePlane->activeSelf());
    EXPECT_FALSE(c->nextButton->activeSelf());
    EXPECT_EQ(statusTexture(), "end_lost");
    EXPECT_EQ(test::clipName(source()), "time_up");
    EXPECT_TRUE(source()->isPlaying());
    test::runFrames(*e, 99);  // 1.98 s after the loss
    EXPECT_EQ(test::clipName(source()), "time_up");
    // The end sound comes in two parts: the result's own clip replaces "time_up" on the same
    // source at the hundredth frame after the loss.
    test::runFrames(*e, 1);  // 2 s after the loss
    EXPECT_EQ(test::clipName(source()), "lose");
    EXPECT_TRUE(source()->isPlaying());
    test::runFrames(*e, 200);
    EXPECT_EQ(clock(), "00 : 01");  // the labels keep their last text
    // Later frames must not handle the loss again, or the message would repeat.
    EXPECT_EQ(test::countLines(e->log().captured(), "Time is up! You have failed :("), 1);
    EXPECT_EQ(e->settings().getInt(keys::kUserLevelAdvance), 0);
}

TEST_F(SessionClock, CareerWinPaysThePrizeOnceAndAdvancesByOneStep) {
    struct Case {
        int level, advance, advanced;
    };
    // Progress moves one step, and only when the level played lies beyond it: level 3 at progress
    // 1 gives 2, not 3, while level 1 at 1 and level 2 at 4 change nothing.
    for (Case k : {Case{3, 1, 2}, Case{2, 1, 2}, Case{1, 1, 1}, Case{5, 2, 3}, Case{2, 4, 4}}) {
        SCOPED_TRACE("level " + std::to_string(k.level) + ", progress " + std::to_string(k.advance));
        // A new engine for each case, so that neither the log counted below nor the loaded scene
        // comes from the case before.
        e = test::makeEngine();
        career(300, 100);
        SettingsStore& s = e->settings();
        s.setInt(keys::kCareerLevelId, k.level);
        s.setInt(keys::kUserLevelAdvance, k.advance);
        s.setInt(keys::kCareerPrize, 250);
        s.setInt(keys::kCoin, 40);
        s.setInt(keys::kPlayerMoney, 70);
        test::loadFixture(*e, "session_diner");
        test::runFrames(*e, 10);
        // One short of the goal must not win; the next step shows that reaching it exactly is
        // enough.
        MainGameController::totalMoneyMade = 99;
        test::runFrames(*e, 1);
        EXPECT_FALSE(MainGameController::gameIsFinished);
        MainGameController::totalMoneyMade = 100;
        test::runFrames(*e, 1);
        EXPECT_TRUE(MainGameController::gameIsFinished);
        test::runFrames(*e, 100);
        // 40 + 250, still so after 100 more frames: paying in each frame, or even twice, would
        // give 540 or more.
        EXPECT_EQ(s.getInt(keys::kCoin), 290);
        // The 70 stored before is replaced by the new balance, not added to; a separate payment
        // would have made it 320.
        EXPECT_EQ(s.getInt(keys::kPlayerMoney), 290) << "one wallet: the prize lands on the balance, \"coin\"";
        EXPECT_EQ(s.getInt(keys::kUserLevelAdvance), k.advanced);
        EXPECT_EQ(test::countLines(e->log().captured(), "Wow, You beat the level! :)"), 1);
        auto* c = sessionController(*e);
        EXPECT_TRUE(c->endGamePlane->activeSelf());
        EXPECT_TRUE(c->nextButton->activeSelf());
        EXPECT_EQ(statusTexture(), "end_won");
        EXPECT_EQ(test::clipName(source()), "win");
    }
}

TEST_F(SessionClock, CareerWithoutItsStoredKeysEndsInItsFirstFrame) {
    // Only the mode is stored. Goal and time then read as 0, so both ways to end hold in the first
    // frame, and the win is the one taken.
    e->settings().setString(keys::kGameMode, "CAREER");
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 1);
    EXPECT_TRUE(MainGameController::gameIsFinished);  // goal 0, time 0: won at once
    EXPECT_EQ(test::countLines(e->log().captured(), "Wow, You beat the level! :)"), 1);
    EXPECT_EQ(e->settings().getInt(keys::kUserLevelAdvance), 0);
}

TEST_F(SessionClock, CareerGoalFirstSeenWithNoTimeLeftStillWins) {
    career(2, 100);
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 50);
    ASSERT_FALSE(MainGameController::gameIsFinished);
    // Set after the fiftieth frame, so the goal is first seen in the very frame that would
    // otherwise lose the level.
    MainGameController::totalMoneyMade = 100;
    test::runFrames(*e, 1);  // the frame in which the time left drops below 1 s
    EXPECT_EQ(MainGameController::gameTime, 0);
    EXPECT_TRUE(MainGameController::gameIsFinished);
    EXPECT_EQ(test::countLines(e->log().captured(), "Wow, You beat the level! :)"), 1);
    EXPECT_EQ(test::countLines(e->log().captured(), "Time is up! You have failed :("), 0);
}

TEST_F(SessionClock, FreePlayCountsUpRoundedUpAndGoesOnPastTheGoal) {
    // With no mode stored the session is free play, where the clock counts up and time never runs
    // out.
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 25);  // 0.5 s
    EXPECT_EQ(clock(), "00 : 01");
    EXPECT_EQ(MainGameController::gameTime, 0);
    MainGameController::totalMoneyMade = 10000;
    test::runFrames(*e, 2950);  // 59.5 s
    EXPECT_EQ(clock(), "01 : 00");
    // 2975 frames are 59.5 s: rounded up the label turns to a full minute, while gameTime still
    // says 59.
    EXPECT_EQ(MainGameController::gameTime, 59);
    EXPECT_FALSE(MainGameController::gameIsFinished);
    // Free play doesn't finish at the goal, so the message is logged again in every frame from
    // then on, once for each of the 2950.
    EXPECT_EQ(
        test::countLines(e->log().captured(), "Wow, You beat the goal in freeplay mode. But You can continue... :)"),
        2950);
    EXPECT_EQ(test::clipName(source()), "win");
    EXPECT_FALSE(sessionController(*e)->endGamePlane->activeSelf());
    test::runFrames(*e, 100);
    // 61.5 s, rounded up to 62: the clock keeps running after the goal.
    EXPECT_EQ(clock(), "01 : 02");
}

TEST_F(SessionClock, MoneyLabelsKeepTheMinusSignAfterTheDollar) {
    test::loadFixture(*e, "session_diner");
    // The total can fall below zero, and the label then puts the dollar sign before the whole
    // signed number.
    MainGameController::totalMoneyMade = -15;
    test::runFrames(*e, 1);
    EXPECT_EQ(test::labelText(*e, "HUD/Money"), "$-15");
    EXPECT_EQ(test::labelText(*e, "HUD/Goal"), "$10000");
    MainGameController::totalMoneyMade = 134;
    test::runFrames(*e, 1);
    EXPECT_EQ(test::labelText(*e, "HUD/Money"), "$134");
}

}  // namespace
}  // namespace sh
