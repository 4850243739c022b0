#include "customers/customer_controller.h"

namespace sh {

void CustomerController::receiveOrder(const std::vector<int>&) {}
void CustomerController::receiveSideRequest(int) {}
void CustomerController::receiveCandy() {}

SH_REGISTER_COMPONENT(CustomerController);

}  // namespace sh
