#pragma once
// The stored sound-effects volume ("sfxvolume", full volume when absent),
// applied to every effect of every scene: once before the first scene loads,
// and by the main menu's slider whenever it moves.
namespace sh {

class Engine;
class SettingsStore;

float storedEffectsVolume(const SettingsStore& s);
void applyStoredEffectsVolume(Engine& e);

}  // namespace sh
