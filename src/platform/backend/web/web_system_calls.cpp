// A page starts no programs: links go through window.open (the web platform's
// URL opener) and reachability through navigator.onLine.
#include <emscripten.h>

#include "platform/system/system_calls.h"

namespace sh::system_calls {

bool startProgram(const std::string&, const std::string&, int&) { return false; }
bool programFinished(int, bool) { return true; }

EM_JS(int, shNavigatorOnLine, (), { return navigator.onLine ? 1 : 0; });
bool networkInterfaceUp() { return shNavigatorOnLine() != 0; }

}  // namespace sh::system_calls
