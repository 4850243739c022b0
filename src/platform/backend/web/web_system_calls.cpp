// A page starts no programs: links go through window.open (the web platform's
// URL opener) and reachability through navigator.onLine.
#include <emscripten.h>

#include "platform/system/system_calls.h"

#include <cstdlib>

namespace sh::system_calls {

bool startProgram(const std::string&, const std::string&, int&) { return false; }
bool programFinished(int, bool) { return true; }

// clang-format off
EM_JS(int, shNavigatorOnLine, (), { return navigator.onLine ? 1 : 0; });
// clang-format on
bool networkInterfaceUp() { return shNavigatorOnLine() != 0; }

// navigator.languages joined by commas (a tag holds none), or navigator.language alone.
// clang-format off
EM_JS(char*, shNavigatorLanguages, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    return allocateUTF8(Array.prototype.join.call(list, ","));
});
// clang-format on
std::vector<std::string> preferredLanguages() {
    char* joined = shNavigatorLanguages();
    std::vector<std::string> out;
    std::string all = joined ? joined : "";
    std::free(joined);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t comma = all.find(',', start);
        const std::string tag = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!tag.empty()) out.push_back(tag);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace sh::system_calls
