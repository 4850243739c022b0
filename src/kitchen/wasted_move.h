#pragma once
// What the diner shows for a move that goes nowhere, so that no item just
// vanishes or snaps back without a sign:
//   puffAway        an item let go over nothing (or dropped on a busy machine)
//                   goes up in a puff with a soft sound
//   letGoOfNothing  the same, unless the tap hand lets the item go by a tap:
//                   then the item is put back where it came from
//   flyHome         the item flies back to where it came from (a hop with a
//                   sound when a customer refused it) and is gone there, or
//                   rests there
//   refusingCustomer  the seated customer a side item was let go over that
//                   wants no side item (or has had its own): it refuses it
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace sh {

class Component;
class CustomerController;
class Engine;

void puffAway(Engine& e, GameObject& item);
void letGoOfNothing(Component& mover, const Vec3& home);
Routine flyHome(Component& mover, Vec3 home, bool bounce, bool vanish);
CustomerController* refusingCustomer(Engine& e, const GameObject& item);

}  // namespace sh
