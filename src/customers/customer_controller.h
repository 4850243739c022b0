#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CustomerController : public Component {
    SH_COMPONENT(CustomerController)
public:
    bool isCloseEnoughToDelivery = false;
    bool isCloseEnoughToCandy = false;
    bool isCloseEnoughToSideRequest = false;

    // Hand-overs from the carriers.
    void receiveOrder(const std::vector<int>& _getOrder);
    void receiveSideRequest(int _ID);
    void receiveCandy();
};
}  // namespace sh
