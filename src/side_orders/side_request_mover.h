#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class SideRequestMover : public Component {
    SH_COMPONENT(SideRequestMover)
public:
    int sideReqID = 0;
    std::vector<MaterialRef> beforeAfterMat;
    void setMaterial(MaterialRef material);
    void fields(FieldVisitor& f) override;
};
}  // namespace sh
