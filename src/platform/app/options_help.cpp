/*
 * Holds the long help text as one constant string, which runFromCommandLine prints to standard
 * output straight after usageText() when --help is given. The parser does not read it, so an
 * option added to parseOptions has to be added by hand both here and in the synopsis. Because
 * --help is acted on only after the whole command line has parsed, a bad argument beside it gives
 * the one-line error in place of this text.
 */
#include "platform/app/options.h"

namespace sh {

// One line per option, in the order of the synopsis; `--help` prints it below the synopsis.
const char* optionsHelp() {
    // Adjacent literals join into one string, so each printed line carries its own \n. The leading
    // one leaves a blank line after the synopsis, and the last one is needed because fputs adds
    // none. Explanations start after 26 characters, and continuation lines are indented by as
    // much; --set is wider and starts its own later. The defaults are typed in, not read from
    // Options: 0.02 repeats fixedDt and 1280x720 repeats width and height, so a change there must
    // be made here too. "The last frame that runs" has no stored value: the runner works it out
    // when dumpAt is empty or screenshotAt is unset.
    return "\n"
           "  --scene NAME            start in this scene of the build (default: the first in data/build.json)\n"
           "  --headless              no window, no GPU, no sound card; needs --frames\n"
           "  --frames N              stop after N frames (a window without it runs until it is closed)\n"
           "  --fixed-dt S            seconds one headless frame advances (default 0.02)\n"
           "  --seed N                seed of the game's random numbers (default 0)\n"
           "  --input FILE            scripted touches, keys and focus, one event a line: FRAME down|move X Y,\n"
           "                          FRAME up, FRAME key down|up P|R|Escape, FRAME focus lost|gained (the window\n"
           "                          losing or regaining focus); X Y in world units, \"Xpx Ypx\" or @NAME;\n"
           "                          a recording (--record) adds FRAME touch down|move|up|cancel, FRAME mouse\n"
           "                          down|move|up (points also \"screen X Y\": pixels from the bottom-left),\n"
           "                          FRAME time Nus (each frame from here on lasts N microseconds: the recorded\n"
           "                          frame clock, replayed in place of --fixed-dt or the real clock), FRAME\n"
           "                          screen W H, FRAME network on|off, and a first line \"# stackhouse replay\n"
           "                          {JSON}\" naming the version, seed, scene, screen, network, --ads and the\n"
           "                          stored settings it started from: a replay takes from it what the command\n"
           "                          line leaves out and, without --settings, starts from those settings in\n"
           "                          memory (nothing is stored)\n"
           "  --settings PATH         the stored-settings file (default: $XDG_DATA_HOME/stackhouse/settings.db)\n"
           "  --log FILE              also write the log lines to FILE (they always go to standard error)\n"
           "  --dump FILE             JSON of every live object at the end of the chosen frames\n"
           "  --dump-at FRAME[,...]   the frames --dump writes (default: the last frame that runs)\n"
           "  --screenshot FILE       a PNG of a frame, in a window only\n"
           "  --screenshot-at FRAME   the frame --screenshot writes (default: the last frame that runs)\n"
           "  --width W --height H    window size in pixels (headless: the virtual screen, default 1280x720)\n"
           "  --fullscreen            start in full screen (F11 or Alt+Enter toggles it while playing)\n"
           "  --set KEY=i:N|f:X|s:TEXT  write a stored setting (int, float or text) before the first scene\n"
           "  --print-settings        print every stored setting as one JSON object and exit\n"
           "  --network on|off        whether the device counts as connected (default: on when headless)\n"
           "  --ads FILE              JSON replacing the local ad service's settings for this run\n"
           "  --data DIR              the game's data folder (default: found beside the program)\n"
           "  --bot                   the game's own player plays: a free-play demo from the menu, a career\n"
           "                          level up to its end panel (in a window and headless); without\n"
           "                          --settings it plays on a copy of the stored settings and stores nothing\n"           "  --record FILE           write this session's input, frame by frame, as a script that --input\n"
           "                          plays back to the same log and dumps (window or headless, a person or\n"
           "                          --bot playing); written as the game runs\n"
           "  --help                  this text\n"
           "  --version               the game's version\n"
           "\n"
           "Exit status 0 on a normal end, 2 with a one-line message on bad arguments or bad data.\n";
}

}  // namespace sh
