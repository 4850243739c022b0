// The input-script parser (--input FILE): any text either parses into events in
// frame order or is refused with a ScriptError naming the line, whose message
// carries no raw control byte of the input (it goes to a terminal).
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const sh::InputScript script = sh::InputScript::parse(std::string(sh::fuzz::asText(data, size)), "fuzz.txt");
        long long last = 0;
        for (const auto& l : script.lines()) {
            // What the parser promises the runner: frames from 1, never going back.
            if (l.frame < 1 || l.frame < last) throw std::logic_error("input script lines out of frame order");
            last = l.frame;
        }
    } catch (const sh::ScriptError& e) {
        for (const char* p = e.what(); *p; ++p)
            if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f)
                throw std::logic_error("a raw control byte in a script error");
    }
    return 0;
}
