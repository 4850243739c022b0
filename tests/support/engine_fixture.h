#pragma once
// A headless engine for tests: the built data folder, a fixed 0.02 s step, a
// fixed seed, an in-memory store and a captured log. Fixture scenes and
// templates under tests/fixtures are found by name. The local ad service has
// the build's settings without the frequency cap of full-screen ads (every ad
// the game asks for shows) unless a test asks for the shipped cap.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/settings_store.h"

namespace sh::test {

struct EngineOptions {
    uint64_t seed = 1;
    int width = 1280, height = 720;
    std::string settingsPath;  // empty: in memory
    std::string dataDir = STACKHOUSE_DATA_DIR;
    int64_t fixedStepUs = 20000;
    bool shippedAdCap = false;  // keep "fullScreenMinSeconds" of the build's "localAds"
};

std::unique_ptr<Engine> makeEngine(const EngineOptions& o = {});
// Every shared static field of the game's components back to its value at program
// start (the registry's list), for fixtures that carry no component resetting them.
void resetSharedFields();

// Loads tests/fixtures/scenes/NAME.json as the active scene named NAME.
void loadFixture(Engine& e, const std::string& name);
// Loads a scene of the game's build by name.
void loadGameScene(Engine& e, const std::string& name);
void runFrames(Engine& e, int n);

// Finger input in world units on the z = 0 plane through the main camera.
void touchDown(Engine& e, float x, float y);
void touchMove(Engine& e, float x, float y);
void touchUp(Engine& e);
// Finger input at an object's screen position (its @NAME point).
void tapObject(Engine& e, GameObject* o);
Vec2 screenOf(Engine& e, GameObject* o);

GameObject* byName(Engine& e, const std::string& name);

// How many captured log lines read exactly `line`.
int linesLogged(Engine& e, const std::string& line);
// How many times `text` stands in the captured log (occurrences do not overlap).
int timesInLog(Engine& e, const std::string& text);
std::string fixturePath(const std::string& rel);
std::string tempPath(const std::string& name);

}  // namespace sh::test
