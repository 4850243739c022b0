#pragma once
// Text the page hands to the web backend: malloc'd by the page's scripts (UTF-8, or null).
#include <cstdlib>
#include <string>

namespace sh::web {

// The text, freed; empty for null.
inline std::string takeText(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace sh::web
