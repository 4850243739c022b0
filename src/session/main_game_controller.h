#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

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

    std::vector<bool> availableSeatForCustomers;
    std::vector<Vec3> seatPositions;
};
}  // namespace sh
