#pragma once
// The game scene's session controller: sets a session up from the stored
// settings (mode, goal, time limit, candy, shop decorations), spawns customers
// at free seats, runs the clock and the money labels, and ends a career
// session as won or lost. Its static fields are the scene's common board that
// every game-scene component reads and writes.
#include <string>
#include <vector>

#include "front_end/career_results.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"

namespace sh {

class MainGameController : public Component {
    SH_COMPONENT(MainGameController)
public:
    // The session state shared by every component of the game scene.
    static std::string gameMode;
    static int requiredBalance;
    static bool canUseCandy;
    static int gameTime;
    static int globalTrashLoss;
    static bool deliveryQueueIsFull;
    static int deliveryQueueItems;
    static std::vector<int> deliveryQueueItemsContent;
    static int totalMoneyMade;
    static bool gameIsFinished;
    static int maxSlotState;

    int freeplayGoalBallance = 10000;
    int availableTime = 0;
    std::vector<TemplateRef> customers;
    std::vector<bool> availableSeatForCustomers;
    std::vector<Vec3> seatPositions;
    // Entry 0 the extra seat, 1 the jukebox, 2 the flowers.
    std::vector<ObjRef> additionalItems;
    ObjRef endGamePlane;
    Ref<Renderer> endGameStatus;
    // Entry 0 the won picture, entry 1 the lost one.
    std::vector<TextureRef> endGameTextures;
    ObjRef nextButton;
    // The end panel's words: "Time's up" or "Level N won", the money against the goal,
    // and for a career level its stars and whether it is a new best.
    Ref<TextMesh> endTitle;
    Ref<TextMesh> endMoney;
    Ref<TextMesh> endStars;
    std::string remainingTime;
    int seconds = 0;  // hides Component::seconds(); the routines call Component::seconds() by name
    int minutes = 0;
    int delay = 11;
    bool canCreateNewCustomer = false;
    Ref<TextMesh> moneyText;
    Ref<TextMesh> missionText;
    Ref<TextMesh> timeText;
    ClipRef timeEndSfx;
    ClipRef winSfx;
    ClipRef loseSfx;
    Ref<AudioSource> MainMenuSound;
    std::vector<int> freeSeatIndex;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void update() override;

    void Init();
    bool monitorAvailableSeats();
    void createCustomer(int _seatIndex);
    Routine reactiveCustomerCreation();
    void manageClock();
    void manageGuiTexts();
    void checkGameWinState();
    void saveCareerProgress();
    // Stores the stars and records of the career level just won.
    void saveCareerResult();
    void playNormalSfx(ClipRef _sfx);

    // The first-order guide holds the session while it shows (a store without "guideDone"):
    // the customer it guides is the only one created (another only once that one has gone),
    // orders the session's product with the fewest ingredients and no side order, and its
    // patience stands still. Released, play goes on as usual from that moment.
    void holdForGuide(bool on);
    // True while the customer being created now is to be the guided one (its creation asks).
    bool createsGuidedCustomer() const { return creatingGuided_; }
    bool isGuidedCustomer(const GameObject& customer) const {
        return heldForGuide_ && guidedCustomer_.get() == &customer;
    }

private:
    StarShares starShares_;  // the chosen career level's, read when the session starts
    CareerWin lastWin_;
    CareerResult lastResult_;
    bool heldForGuide_ = false;
    bool creatingGuided_ = false;
    ObjRef guidedCustomer_;
    Routine startUp();
    Routine playLoseSfxLater();
    void readSessionMode();
    void showShopDecorations();
    void showEndPanel(int textureIndex);
    void writeEndPanel(bool won);
    std::string winStarsLine() const;
    std::string lossStarsLine(int level) const;
    void readStarShares();
    void payCareerPrize();
};

}  // namespace sh
