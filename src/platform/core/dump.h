#pragma once
// The state dump (--dump): every live object at the end of a frame, in
// creation order, with its components' fields and the shared static fields.
// Floats print in the shortest form that reads back the same.
#include <string>

namespace sh {

class Services;

// One frame's entry: {"frame": N, "scene": "NAME", "shared": {...}, "objects": [...]}.
std::string dumpFrame(Services& engine);

}  // namespace sh
