#pragma once
// What core and the subsystems reach of the engine that runs them. Core owns this interface and
// the engine (platform/engine/engine.h) provides it, so nothing on the ground floor or in a
// subsystem includes the engine (docs/engine_layers.md).
//
// The facilities are named here and never included: a file that uses one includes that
// facility's header, and the include graph shows who uses what. The engine itself is an opaque
// name here too: the game's components reach it as Component::engine(), core and the subsystems
// use the services alone.
#include <cstdint>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/routine.h"

namespace sh {

class Engine;
class World;
class Time;
class Log;
class Random;
class AssetDb;
class Screen;
class SceneManager;
class GameObject;
class Component;
class Input;
class Physics;
class AudioSystem;
class RenderSystem;
class UiSystem;
class SettingsStore;
class AppServices;
class AdServices;

class Services {
public:
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The engine behind these services, as the game's components know it.
    Engine& engine() const { return engine_; }

    virtual World& world() = 0;
    virtual Time& time() = 0;
    virtual Log& log() = 0;
    virtual Random& random() = 0;
    // The run's seed (--seed): a facility's own generator starts from it.
    virtual uint64_t seed() const = 0;
    virtual AssetDb& assets() = 0;
    virtual Screen& screen() = 0;
    virtual SceneManager& scenes() = 0;
    // data/build.json, its shape checked when the engine started.
    virtual const nlohmann::json& buildSettings() const = 0;
    // The frame that runs now (or ran last); frames are numbered from 1.
    virtual int64_t frameCount() const = 0;
    virtual void requestQuit() = 0;
    // At the end of this frame (delay 0), or once `delay` seconds of game time have passed.
    virtual void destroy(GameObject* obj, float delay) = 0;

    // The components' routines and "before first frame" steps (Component, World and the
    // scene loader hand them over; the engine runs them in its frame).
    virtual void addRoutine(Component& owner, Routine r) = 0;
    virtual void addPendingStart(Component& c) = 0;
    virtual void forgetComponent(Component& c) = 0;
    virtual void runPendingStarts() = 0;
    // Runs each frame after input is read, before any component step.
    virtual void addFrameBeginHook(std::function<void()> fn) = 0;
    // Asked as each frame begins: true while something covers the app (a full-screen ad).
    virtual void addSuspendCheck(std::function<bool()> fn) = 0;

    // The facilities.
    virtual Input& input() = 0;
    virtual Physics& physics() = 0;
    virtual AudioSystem& audio() = 0;
    virtual RenderSystem& render() = 0;
    virtual UiSystem& ui() = 0;
    virtual SettingsStore& settings() = 0;
    virtual AppServices& app() = 0;
    virtual AdServices& ads() = 0;

protected:
    explicit Services(Engine& self) : engine_(self) {}
    ~Services() = default;

private:
    Engine& engine_;
};

}  // namespace sh
