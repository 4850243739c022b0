#pragma once
// The null port: no window, no GPU, no sound, a memory store. Each class implements one
// interface of app/platform.h and does nothing more than the interface demands; the entry
// points (null_port::startPlatform, openPlatform, openPlatformStore) are declared there.
//
// Every build links it. The headless runs use it (app/runner.cpp), and a new port starts as a
// copy of this folder: rename the classes, move the three entry points out of null_port into
// sh, and fill each function with what the device does (docs/ports.md).
#include <functional>
#include <string>

#include "platform/app/platform.h"

namespace sh {

// Nothing to start ahead of the first scene's load (a port with a slow start, such as the
// desktop's video and sound device, does it in run(), alongside the load when it can).
class NullPlatformStart : public PlatformStart {};

// No window: no events arrive and nothing closes it; every frame lasts the engine's fixed step;
// the loop blocks until the run ends.
class NullPlatform : public Platform {
public:
    NullPlatform(Engine& engine, const WindowConfig& cfg);
    // Takes its backends back out of the engine.
    ~NullPlatform() override;
    bool pumpEvents() override;
    long long paceFrame() override;
    void runLoop(std::function<bool()> frame, std::function<void()> done) override;

private:
    Engine& engine_;
};

// No GPU: nothing is drawn, and there is no picture to keep.
class NullRenderBackend : public RenderBackend {
public:
    void draw(Engine&) override {}
    bool screenshot(const std::string& file, std::string& error) override;
};

// No sound card: nothing sounds. The AudioSystem still times every playback to its clip's
// length, so a game plays the same with and without a device.
class NullAudioBackend : public AudioBackend {
public:
    void play(AudioSource&) override {}
    void stop(AudioSource&) override {}
    void setVolume(AudioSource&) override {}
    void setMasterVolume(float) override {}
    void forget(AudioSource&) override {}
};

}  // namespace sh
