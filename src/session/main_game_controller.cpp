/*
 * Runs one play session from set-up to end panel. awake() resets the shared static state and reads
 * the mode, and start() opens customer creation after two seconds. From then on update() advances
 * the clock, refreshes the labels, tests for a win or loss and, when a seat is free and the spawn
 * delay has passed, creates a customer. The order inside a frame matters, since the win test reads
 * the time the clock has just written. A career win is stored before the end panel is written,
 * because the panel shows the stored result.
 */
#include "session/main_game_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "customers/customer_controller.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

// Static values outlive a single controller, so Init() and readSessionMode() set them again for a
// new session. globalTrashLoss is the exception: neither of them touches it.
std::string MainGameController::gameMode = "FREEPLAY";
int MainGameController::requiredBalance = 0;
bool MainGameController::canUseCandy = true;
int MainGameController::gameTime = 0;
int MainGameController::globalTrashLoss = 15;
bool MainGameController::deliveryQueueIsFull = false;
int MainGameController::deliveryQueueItems = 0;
std::vector<int> MainGameController::deliveryQueueItemsContent;
int MainGameController::totalMoneyMade = 0;
bool MainGameController::gameIsFinished = false;
int MainGameController::maxSlotState = 6;

namespace {

// At least two digits, the sign in front ("04", "-05").
std::string twoDigits(int v) {
    std::string digits = std::to_string(std::abs(v));
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return (v < 0 ? "-" : "") + digits;
}

// The clock's "MM : SS": minutes and seconds each at least two digits ("04 : 05").
std::string clockText(int v) { return twoDigits(v / 60) + " : " + twoDigits(v % 60); }

void showObject(const ObjRef& r, bool on) {
    if (GameObject* o = r.get()) o->setActive(on);
}

}  // namespace

void MainGameController::fields(FieldVisitor& f) {
    f("freeplayGoalBallance", freeplayGoalBallance);
    f("availableTime", availableTime);
    f("customers", customers);
    f("availableSeatForCustomers", availableSeatForCustomers);
    f("seatPositions", seatPositions);
    f("additionalItems", additionalItems);
    f("endGamePlane", endGamePlane);
    f("endGameStatus", endGameStatus);
    f("endGameTextures", endGameTextures);
    f("nextButton", nextButton);
    f("endTitle", endTitle);
    f("endMoney", endMoney);
    f("endStars", endStars);
    f("remainingTime", remainingTime);
    f("seconds", seconds);
    f("minutes", minutes);
    f("delay", delay);
    f("canCreateNewCustomer", canCreateNewCustomer);
    f("moneyText", moneyText);
    f("missionText", missionText);
    f("timeText", timeText);
    f("timeEndSfx", timeEndSfx);
    f("winSfx", winSfx);
    f("loseSfx", loseSfx);
    f("MainMenuSound", MainMenuSound);
    f("freeSeatIndex", freeSeatIndex);
}

void MainGameController::validate(Validation& v) {
    if (customers.empty()) v.fail("customers", "needs at least one customer template");
    for (size_t i = 0; i < customers.size(); ++i)
        if (!customers[i]) v.fail("customers", "entry " + std::to_string(i) + " names no template");
    // The two lists are parallel: createCustomer() uses one seat number to index both.
    if (availableSeatForCustomers.size() != seatPositions.size())
        v.fail("seatPositions", "has " + std::to_string(seatPositions.size()) +
                                    " entries but availableSeatForCustomers has " +
                                    std::to_string(availableSeatForCustomers.size()) + "; one of each per seat");
    // showShopDecorations() indexes entries 0 to 2 directly, without checking the size itself.
    if (additionalItems.size() < 3)
        v.fail("additionalItems", "needs at least 3 entries (extra seat, jukebox, flowers), has " +
                                      std::to_string(additionalItems.size()));
    for (size_t i = 0; i < additionalItems.size(); ++i)
        if (!additionalItems[i]) v.fail("additionalItems", "entry " + std::to_string(i) + " names no object");
    // showEndPanel() picks entry 0 or 1 by the result, so both must be there.
    if (endGameTextures.size() < 2 || !endGameTextures[0] || !endGameTextures[1])
        v.fail("endGameTextures", "needs 2 textures: the won picture, then the lost one");
}

void MainGameController::awake() { Init(); }

void MainGameController::Init() {
    engine().time().setTargetFrameRate(50);
    maxSlotState = 6;
    deliveryQueueIsFull = false;
    deliveryQueueItems = 0;
    deliveryQueueItemsContent.clear();
    deliveryQueueItemsContent.reserve(static_cast<size_t>(maxSlotState));  // a full plate's items
    totalMoneyMade = 0;
    gameIsFinished = false;
    showObject(nextButton, false);
    seconds = 0;
    minutes = 0;
    // Assigned here, so a delay set before awake() does not count. A later change does, from the
    // next wait that reactiveCustomerCreation() starts.
    delay = 11;
    canCreateNewCustomer = false;
    for (size_t i = 0; i < availableSeatForCustomers.size(); ++i) availableSeatForCustomers[i] = true;
    engine().log().info(std::to_string(additionalItems.size()));
    showShopDecorations();
    // Must run before the first update(): the clock needs the mode and availableTime, and the win
    // test needs requiredBalance.
    readSessionMode();
}

void MainGameController::showShopDecorations() {
    SettingsStore& store = engine().settings();
    // Entry i belongs to shop item i + 1. This loop switches objects both on and off, while the
    // checks after it only switch on, so a purchase recorded under either key is enough. Run in
    // the other order, the loop could hide an item that the second set of keys had shown.
    for (size_t i = 0; i < additionalItems.size(); ++i)
        showObject(additionalItems[i], store.getInt(keys::shopItem(static_cast<int>(i) + 1)) == 1);
    // The UI shop marks each item with its own value: 1, 2 and 3.
    if (store.getInt(keys::kBuyItemSeat) == 1) showObject(additionalItems[0], true);
    if (store.getInt(keys::kBuyItemJuke) == 2) showObject(additionalItems[1], true);
    if (store.getInt(keys::kBuyItemFlowers) == 3) showObject(additionalItems[2], true);
}

void MainGameController::readSessionMode() {
    SettingsStore& store = engine().settings();
    gameMode = store.getString(keys::kGameMode, keys::kModeFreeplay);
    if (gameMode != keys::kModeFreeplay && gameMode != keys::kModeCareer) {
        // A mode nobody writes would leave a session without clock or end: play it as free play.
        engine().log().warning("stored \"gameMode\" is \"" + gameMode + "\", neither \"" + keys::kModeCareer +
                               "\" nor \"" + keys::kModeFreeplay + "\"; playing free play");
        gameMode = keys::kModeFreeplay;
    }
    // After the fallback above the mode is one of the two known ones, so the else branch means
    // career. That branch leaves gameTime as it was; manageClock() writes it before
    // checkGameWinState() first reads it.
    if (gameMode == keys::kModeFreeplay) {
        requiredBalance = freeplayGoalBallance;
        gameTime = 0;
        canUseCandy = true;
    } else {
        requiredBalance = store.getInt(keys::kCareerGoalBallance);
        availableTime = store.getInt(keys::kCareerAvailableTime);
        canUseCandy = store.getInt(keys::kCanUseCandy) == 1;
        readStarShares();
    }
}

void MainGameController::readStarShares() {
    SettingsStore& store = engine().settings();
    // A share that is not stored keeps the value StarShares starts with. The two are then judged
    // as a pair, so a problem with one replaces both.
    StarShares read;
    if (store.has(keys::kCareerTwoStarTimeShare)) read.two = store.getFloat(keys::kCareerTwoStarTimeShare);
    if (store.has(keys::kCareerThreeStarTimeShare)) read.three = store.getFloat(keys::kCareerThreeStarTimeShare);
    starShares_ = read;
    if (const std::string problem = starSharesProblem(read.two, read.three); !problem.empty()) {
        // A broken store must not hand out stars at random: the level plays with the usual shares.
        engine().log().warning("stored \"" + std::string(keys::kCareerTwoStarTimeShare) + "\" / \"" +
                               keys::kCareerThreeStarTimeShare + "\": " + problem + "; using " +
                               formatFloat(StarShares::kTwoDefault) + " and " + formatFloat(StarShares::kThreeDefault));
        starShares_ = StarShares{};
    }
}

void MainGameController::start() { startRoutine(startUp()); }

Routine MainGameController::startUp() {
    SettingsStore& store = engine().settings();
    // With any value other than 1 or 2 the music source keeps the volume it already has.
    const int sound = store.getInt(keys::kSound);
    if (sound == 2 || sound == 1)
        if (AudioSource* music = MainMenuSound.component()) music->setVolume(store.getFloat(keys::kMusicVolume));
    // Init() left canCreateNewCustomer false, so no customer comes during this wait. Later
    // openings are timed by reactiveCustomerCreation().
    co_await Component::seconds(2.0f);
    canCreateNewCustomer = true;
}

void MainGameController::update() {
    // Kept outside the test below, so the flag still follows the item count after the session has
    // ended.
    deliveryQueueIsFull = deliveryQueueItems >= maxSlotState;
    if (!gameIsFinished) {
        // The clock goes first: checkGameWinState() reads gameTime, and a win also saves the
        // minutes and seconds written here. Once the session is finished the three calls stop,
        // which freezes the clock and the labels.
        manageClock();
        manageGuiTexts();
        checkGameWinState();
    }
    // A guided customer blocks new ones only while its object exists. When it has gone, the
    // reference gives null and another can be created, guided in its turn if the hold is still on.
    const bool guidedOneIsHere = heldForGuide_ && guidedCustomer_.get();
    if (canCreateNewCustomer && !gameIsFinished && !guidedOneIsHere && monitorAvailableSeats()) {
        // The pick is a position in freeSeatIndex, not a seat number. With seats 0 and 2 free the
        // list is {0, 2}, so a pick of 1 gives seat 2. The list is fresh because
        // monitorAvailableSeats() has just refilled it in the condition.
        const int pick = engine().random().range(0, static_cast<int>(freeSeatIndex.size()));
        createCustomer(freeSeatIndex[pick]);
    }
}

bool MainGameController::monitorAvailableSeats() {
    freeSeatIndex.clear();  // keeps its room: this runs every frame
    for (size_t i = 0; i < availableSeatForCustomers.size(); ++i)
        if (availableSeatForCustomers[i]) freeSeatIndex.push_back(static_cast<int>(i));
    return !freeSeatIndex.empty();
}

void MainGameController::createCustomer(int _seatIndex) {
    // Creation is closed and the delay started before anything else, so a template without a
    // CustomerController does not bring a new attempt on the next frame.
    canCreateNewCustomer = false;
    startRoutine(reactiveCustomerCreation());
    const TemplateRef customerTemplate = customers[engine().random().range(0, static_cast<int>(customers.size()))];
    const Vec3 seat = seatPositions[_seatIndex];
    // In this class only Init() sets a seat free again, so it stays taken until other code clears
    // it.
    availableSeatForCustomers[_seatIndex] = false;
    // The flag is up just for the instantiate() call, so that code running during the creation can
    // ask createsGuidedCustomer(). isGuidedCustomer() cannot answer yet at that point, as
    // guidedCustomer_ is set after the call returns.
    creatingGuided_ = heldForGuide_;
    GameObject* customer = engine().instantiate(customerTemplate, Vec3(-11.0f, 0.8f, 0.2f), Vec3(0.0f, 180.0f, 0.0f));
    creatingGuided_ = false;
    if (heldForGuide_) guidedCustomer_ = customer;
    CustomerController* controller = customer ? customer->get<CustomerController>() : nullptr;
    if (!controller) {
        engine().log().error("customer template \"" + customerTemplate->name + "\" has no CustomerController");
        return;
    }
    // Seat and destination are set after instantiate() has returned, so code that runs during the
    // creation cannot count on them.
    controller->mySeat = _seatIndex;
    controller->destination = seat;
}

// The hold does not stop the spawn delay. If that has run out by the time of the release, the next
// update() can create a customer at once. A customer created before the hold began does not become
// the guided one.
void MainGameController::holdForGuide(bool on) {
    heldForGuide_ = on;
    if (!on) guidedCustomer_.reset();
}

Routine MainGameController::reactiveCustomerCreation() {
    // With a delay of 11 and a seat free each time, customers come about 2, 13 and 24 seconds
    // after the start.
    co_await Component::seconds(static_cast<float>(delay));
    canCreateNewCustomer = true;
}

void MainGameController::manageClock() {
    if (gameIsFinished) return;
    // Free play counts up from the level's load, career counts down from availableTime and can go
    // below zero.
    const float t = engine().time().timeSinceLevelLoad();
    float left;
    if (gameMode == keys::kModeFreeplay)
        left = t;
    else if (gameMode == keys::kModeCareer)
        left = static_cast<float>(availableTime) - t;
    else
        return;
    // The shared gameTime drops the fraction while the clock rounds up. With 59.3 s left gameTime
    // is 59 and the clock shows "01 : 00"; with 0.4 s left gameTime is already 0 and the clock
    // shows "00 : 01".
    gameTime = static_cast<int>(std::trunc(left));
    const int v = static_cast<int>(std::ceil(left));
    seconds = v % 60;
    minutes = v / 60;
    remainingTime = clockText(v);
    if (TextMesh* label = timeText.component()) label->setText(remainingTime);
}

void MainGameController::manageGuiTexts() {
    if (TextMesh* label = moneyText.component()) label->setText("$" + std::to_string(totalMoneyMade));
    if (TextMesh* label = missionText.component()) label->setText("$" + std::to_string(requiredBalance));
}

// Runs every frame; only a lost session needs a routine (its second sound comes 2 s later).
void MainGameController::checkGameWinState() {
    if (gameIsFinished) return;
    const bool career = gameMode == keys::kModeCareer;
    // A loss needs both conditions: with the goal reached, a session at zero time falls through to
    // the win below.
    if (career && gameTime <= 0 && totalMoneyMade < requiredBalance) {
        engine().log().info("Time is up! You have failed :(");
        // This flag makes update() skip the test from the next frame on, so the panel and the
        // sounds are started once.
        gameIsFinished = true;
        showEndPanel(1);
        playNormalSfx(timeEndSfx);
        startRoutine(playLoseSfxLater());
        return;
    }
    // The goal reached also wins when it is first seen with no time left, so every career session ends.
    if (career && totalMoneyMade >= requiredBalance) {
        saveCareerProgress();
        // Must come before showEndPanel(0), whose text is built from the lastWin_ and lastResult_
        // set here.
        saveCareerResult();
        // Paid once per win, because gameIsFinished is set in the same pass and keeps this branch
        // from running again.
        payCareerPrize();
        engine().log().info("Wow, You beat the level! :)");
        gameIsFinished = true;
        showEndPanel(0);
        playNormalSfx(winSfx);
        showObject(nextButton, true);
        return;
    }
    // gameIsFinished stays false here, so the clock and the customers go on after the goal is
    // reached.
    if (gameMode == keys::kModeFreeplay && totalMoneyMade >= requiredBalance) {
        engine().log().info("Wow, You beat the goal in freeplay mode. But You can continue... :)");
        playNormalSfx(winSfx);
    }
}

Routine MainGameController::playLoseSfxLater() {
    // Both sounds go through this object's one AudioSource, so the second is held back to give the
    // first time to play.
    co_await Component::seconds(2.0f);
    playNormalSfx(loseSfx);
}

void MainGameController::payCareerPrize() {
    SettingsStore& store = engine().settings();
    wallet::add(store, store.getInt(keys::kCareerPrize));
}

// The index is also the result: 0 picks the won picture and the won text, 1 the lost ones.
void MainGameController::showEndPanel(int textureIndex) {
    showObject(endGamePlane, true);
    if (Renderer* status = endGameStatus.component()) status->setMainTexture(endGameTextures[textureIndex].ptr);
    writeEndPanel(textureIndex == 0);
}

void MainGameController::writeEndPanel(bool won) {
    SettingsStore& store = engine().settings();
    const int level = store.getInt(keys::kCareerLevelId);
    const TextTable& texts = engine().texts();
    if (TextMesh* t = endTitle.component())
        t->setText(won ? texts.format("end.won", {std::to_string(level)}) : texts.text("end.lost"));
    if (TextMesh* t = endMoney.component())
        t->setText(texts.format("end.money", {std::to_string(totalMoneyMade), std::to_string(requiredBalance)}));
    // The winning line uses the result kept in memory by saveCareerResult(), the losing one reads
    // the level's stored result, since a loss saves nothing.
    if (TextMesh* stars = endStars.component()) stars->setText(won ? winStarsLine() : lossStarsLine(level));
}

// The stars of this win and its time, then whether it is the level's best time or what that is.
std::string MainGameController::winStarsLine() const {
    const TextTable& texts = engine().texts();
    std::string line = starText(lastWin_.stars) + "  " + texts.format("end.left", {clockText(lastWin_.secondsLeft)});
    // The earlier best time is added only when this win did not beat it.
    if (lastResult_.newBest) return line + "  " + texts.text("end.newBest");
    return line + "  " + texts.format("end.bestTime", {clockText(lastResult_.bestTime)});
}

// No stars for this try; an earlier win of the level keeps its own (and its time, once one was kept).
std::string MainGameController::lossStarsLine(int level) const {
    const CareerResult before = storedCareerResult(engine().settings(), level);
    // Zero stored stars is taken as no earlier win, so the line shows just the empty rating.
    if (before.stars == 0) return starText(0);
    const TextTable& texts = engine().texts();
    std::string line = texts.format("end.bestStars", {starText(before.stars)});
    if (before.hasBestTime) line += "  " + texts.format("end.left", {clockText(before.bestTime)});
    return line;
}

void MainGameController::saveCareerResult() {
    // Joins the two clock fields again: 1 minute and 5 seconds give 65. The lower limit of 0
    // covers a goal first seen after the time ran out, when the fields can be negative.
    SettingsStore& store = engine().settings();
    // The seconds the clock shows at the win: what the player saw when the goal was reached.
    const int secondsLeft = std::max(0, minutes * 60 + seconds);
    // The stars depend on the seconds left, the level's time limit and the shares read at session
    // start, so availableTime must still hold the value from readSessionMode().
    lastWin_ = {store.getInt(keys::kCareerLevelId), totalMoneyMade, secondsLeft,
                careerStars(secondsLeft, availableTime, starShares_)};
    lastResult_ = storeCareerWin(store, lastWin_);
}

void MainGameController::saveCareerProgress() {
    SettingsStore& store = engine().settings();
    const int level = store.getInt(keys::kCareerLevelId);
    // With progress 2, winning level 3 stores 3. Replaying level 1 with progress 3 changes
    // nothing, and winning level 5 with progress 0 stores 1, not 5.
    const int advance = store.getInt(keys::kUserLevelAdvance);
    // One step per win, and only while the progress is behind the level just won.
    if (advance < level) store.setInt(keys::kUserLevelAdvance, advance + 1);
}

void MainGameController::playNormalSfx(ClipRef _sfx) { playIfIdle(get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(MainGameController);
// Static fields belong to no single instance, so fields() leaves them out and they are listed here
// by name instead.
SH_REGISTER_SHARED(MainGameController, [](FieldVisitor& f) {
    f("gameMode", MainGameController::gameMode);
    f("requiredBalance", MainGameController::requiredBalance);
    f("canUseCandy", MainGameController::canUseCandy);
    f("gameTime", MainGameController::gameTime);
    f("globalTrashLoss", MainGameController::globalTrashLoss);
    f("deliveryQueueIsFull", MainGameController::deliveryQueueIsFull);
    f("deliveryQueueItems", MainGameController::deliveryQueueItems);
    f("deliveryQueueItemsContent", MainGameController::deliveryQueueItemsContent);
    f("totalMoneyMade", MainGameController::totalMoneyMade);
    f("gameIsFinished", MainGameController::gameIsFinished);
    f("maxSlotState", MainGameController::maxSlotState);
});

}  // namespace sh
