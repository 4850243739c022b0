// Compiled by ctest with the engine's include root alone: a game header must not be
// found there, so an engine file that includes one does not build.
#include "kitchen/plate_controller.h"
