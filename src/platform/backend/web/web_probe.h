#pragma once
// Read-only probes the page offers for automation (the browser tests, bots):
// Module.shObject(name), Module.shScene(), Module.shSetting(key),
// Module.shWorldPoint(x, y), Module.shFrames(). They read what the game shows and stores; they change
// nothing and feed no input.
namespace sh {
class Engine;
}

namespace sh::web {

// Installs the probes on the page for this engine; null removes them.
void installProbes(Engine* engine);

}  // namespace sh::web
