#include <stdexcept>

#include "platform/app/window.h"

namespace sh {

std::unique_ptr<DesktopBackend> createDesktopBackend(Engine&, const WindowConfig&) {
    throw std::runtime_error("this build has no window backend yet");
}

}  // namespace sh
