/*
 * Turns the command line's words into one Options value, or throws UsageError, which
 * runFromCommandLine prints as one line with exit status 2. parseOptions walks the words once from
 * left to right, passing texts that need converting to the helpers above it, and only then checks
 * the rules that join several options, so those rules hold in whatever order the options came.
 * Nothing here opens a file or a store: file names are kept as given, and --set values wait in
 * Options until the run writes them.
 */
#include "platform/app/options.h"

#include <charconv>
#include <cmath>

#include "platform/core/number_text.h"
#include "platform/core/types.h"

namespace sh {

namespace {

// from_chars takes no leading space or plus sign and stops at the first character it cannot use,
// so the end pointer must reach the end of the text: "12x" is refused, and so is an empty text. A
// number too large for long long comes back as an error code and gets the same message as one
// outside lo to hi.
long long parseInt(const std::string& opt, const std::string& v, long long lo, long long hi) {
    long long out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || p != v.data() + v.size() || out < lo || out > hi)
        throw UsageError(opt + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not \"" + v + "\"");
    return out;
}

// Checks no range: the callers test the result, --fixed-dt its step and parseSet the narrowed
// float.
double parseReal(const std::string& opt, const std::string& v) {
    double out = 0;
    if (!parseDouble(v, out)) throw UsageError(opt + " needs a number, not \"" + v + "\"");
    return out;
}

SettingAssignment parseSet(const std::string& v) {
    // The store takes keys and texts as UTF-8; other bytes would make them unprintable.
    if (!isUtf8(v))
        throw UsageError("--set \"" + utf8Escaped(v) + "\": keys and texts must be UTF-8, and this is not UTF-8");
    // The first '=' ends the key, so later ones belong to the text: "k=s:a=b" stores "a=b" under
    // k.
    const size_t eq = v.find('=');
    // The length is tested before v[eq + 2] is read. An empty text passes: "k=s:" has eq 1 and
    // size 4, exactly eq + 3.
    if (eq == std::string::npos || eq == 0 || v.size() < eq + 3 || v[eq + 2] != ':')
        throw UsageError("--set needs KEY=i:N, KEY=f:X or KEY=s:TEXT, not \"" + v + "\"");
    SettingAssignment s;
    s.key = v.substr(0, eq);
    s.type = v[eq + 1];
    s.text = v.substr(eq + 3);
    if (s.type == 'i')
        s.intValue = static_cast<int>(parseInt("--set " + s.key, s.text, INT32_MIN, INT32_MAX));
    else if (s.type == 'f') {
        s.floatValue = static_cast<float>(parseReal("--set " + s.key, s.text));
        // Finite as a double is not enough: the store keeps 32-bit floats.
        if (!std::isfinite(s.floatValue))
            throw UsageError("--set " + s.key + ": " + s.text + " is beyond what a 32-bit float holds");
    } else if (s.type != 's')
        throw UsageError("--set " + s.key + ": the type must be i, f or s, not \"" + std::string(1, s.type) + "\"");
    return s;
}

}  // namespace

const char* usageText() {
    return "usage: stackhouse [--scene NAME] [--headless] [--frames N] [--fixed-dt S] [--seed N]\n"
           "                  [--input FILE] [--settings PATH] [--log FILE] [--dump FILE]\n"
           "                  [--dump-at FRAME[,FRAME...]] [--screenshot FILE] [--screenshot-at FRAME]\n"
           "                  [--width W --height H] [--fullscreen] [--set KEY=i:N|f:X|s:TEXT]...\n"
           "                  [--print-settings] [--network on|off] [--ads FILE] [--data DIR]\n"
           "                  [--bot] [--bot-pace novice|casual|expert] [--record FILE]\n"
           "                  [--help] [--version]\n";
}

// args starts after the program's name. A repeated option overwrites its earlier value, except
// --set and --dump-at, which add to their lists.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool widthGiven = false, heightGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // This reference stays on the option's own word when value() moves i on, so messages name
        // the option.
        const std::string& a = args[i];
        // Takes the next word whatever it looks like: "--log --dump" logs to a file named --dump.
        // Moving i keeps the loop from reading the value as an option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--scene")
            o.scene = value();
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--frames")
            o.frames = parseInt(a, value(), 1, 1000000000);
        else if (a == "--fixed-dt") {
            o.fixedDt = parseReal(a, value());
            if (o.fixedDt <= 0 || o.fixedDt > 1)
                throw UsageError("--fixed-dt needs a step above 0 and at most 1 second");
        } else if (a == "--seed") {
            // Parsed as signed, so the upper half of the unsigned range is refused. seedGiven
            // tells an explicit 0 from the default, which a replay's header may replace.
            o.seed = static_cast<unsigned long long>(parseInt(a, value(), 0, INT64_MAX));
            o.seedGiven = true;
        } else if (a == "--input")
            o.input = value();
        else if (a == "--settings")
            o.settings = value();
        else if (a == "--log")
            o.log = value();
        else if (a == "--dump")
            o.dump = value();
        else if (a == "--dump-at") {
            const std::string& v = value();
            size_t start = 0;
            // The test is <= so that a trailing comma still yields a last, empty item for parseInt
            // to refuse: "5," leaves start at 2, the size of the text.
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                // For the last item comma is npos, and the huge length is cut by substr to the end
                // of the text: "5,12" gives "5", then "12" from start 2.
                o.dumpAt.push_back(parseInt(a, v.substr(start, comma - start), 1, 1000000000));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--screenshot")
            o.screenshot = value();
        else if (a == "--screenshot-at")
            o.screenshotAt = parseInt(a, value(), 1, 1000000000);
        else if (a == "--width")
            o.width = static_cast<int>(parseInt(a, value(), 16, 16384)), widthGiven = true;
        else if (a == "--height")
            o.height = static_cast<int>(parseInt(a, value(), 16, 16384)), heightGiven = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--set")
            o.sets.push_back(parseSet(value()));
        else if (a == "--print-settings")
            o.printSettings = true;
        else if (a == "--network") {
            const std::string& v = value();
            if (v != "on" && v != "off") throw UsageError("--network needs on or off, not \"" + v + "\"");
            o.network = v == "on";
        } else if (a == "--ads")
            o.ads = value();
        else if (a == "--data")
            o.dataDir = value();
        else if (a == "--bot")
            o.bot = true;
        else if (a == "--bot-pace") {
            const std::string& v = value();
            if (v != "novice" && v != "casual" && v != "expert")
                throw UsageError("--bot-pace needs novice, casual or expert, not \"" + v + "\"");
            o.botPace = v;
        } else if (a == "--record")
            o.record = value();
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else
            throw UsageError("unknown option \"" + a + "\" (see --help)");
    }
    if (widthGiven != heightGiven) throw UsageError("--width and --height go together");
    // The check above makes both flags equal here, so either one says whether a size was given.
    o.sizeGiven = widthGiven;
    // These runs never reach the frame loop, so the joint rules below are skipped:
    // --print-settings with --headless needs no --frames. Bad values and unknown options have
    // already thrown.
    if (o.help || o.version || o.printSettings) return o;
    if (o.headless && !o.frames) throw UsageError("--headless needs --frames N (a headless run must end)");
    if (o.headless && o.screenshot) throw UsageError("--screenshot needs a window; it cannot be used with --headless");
    if (!o.botPace.empty() && !o.bot) throw UsageError("--bot-pace needs --bot");
    if (o.screenshotAt && !o.screenshot) throw UsageError("--screenshot-at needs --screenshot FILE");
    // With an empty list nothing is checked, so --dump alone is fine. The last frame itself is
    // allowed: with --frames 100, frame 100 passes and 101 is refused.
    for (long long f : o.dumpAt) {
        if (!o.dump) throw UsageError("--dump-at needs --dump FILE");
        if (o.frames && f > *o.frames)
            throw UsageError("--dump-at frame " + std::to_string(f) + " is after the last frame (" +
                             std::to_string(*o.frames) + ")");
    }
    if (o.screenshotAt && o.frames && *o.screenshotAt > *o.frames)
        throw UsageError("--screenshot-at frame " + std::to_string(*o.screenshotAt) + " is after the last frame (" +
                         std::to_string(*o.frames) + ")");
    return o;
}

}  // namespace sh
