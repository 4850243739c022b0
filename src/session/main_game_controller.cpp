#include "session/main_game_controller.h"

namespace sh {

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

SH_REGISTER_COMPONENT(MainGameController);

}  // namespace sh
