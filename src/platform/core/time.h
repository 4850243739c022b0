#pragma once
// Game time, kept in whole microseconds. Frame N begins by advancing game time
// by its frame time (the step times the time scale, rounded to the
// microsecond); unscaled time advances by the step alone. With a 0.02 s step at
// scale 1 the game time during frame N is exactly N x 0.02 s.
#include <cmath>
#include <cstdint>

namespace sh {

class Time {
public:
    float time() const { return us(gameUs_); }        // since the application started, scaled
    float deltaTime() const { return us(frameUs_); }  // this frame, scaled
    float timeSinceLevelLoad() const { return us(gameUs_ - sceneLoadUs_); }
    float unscaledTime() const { return us(unscaledUs_); }
    float unscaledDeltaTime() const { return us(stepUs_); }
    int64_t gameMicros() const { return gameUs_; }
    int64_t unscaledMicros() const { return unscaledUs_; }
    int64_t stepMicros() const { return stepUs_; }  // this frame's step, unscaled

    float timeScale() const { return scale_; }
    void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
    // Frames per second a window keeps to: -1 the platform's own rate (60), 0 no cap.
    int targetFrameRate() const { return targetFps_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }

    // The engine's side: begin a frame lasting `stepUs` of real (or fixed) time.
    void advance(int64_t stepUs) {
        stepUs_ = stepUs;
        frameUs_ = static_cast<int64_t>(std::llround(static_cast<double>(stepUs) * scale_));
        gameUs_ += frameUs_;
        unscaledUs_ += stepUs;
    }
    // A suspended frame: only unscaled time goes on; game time and the frame time stand still.
    void advanceUnscaled(int64_t stepUs) {
        stepUs_ = stepUs;
        frameUs_ = 0;
        unscaledUs_ += stepUs;
    }
    void markSceneLoaded() { sceneLoadUs_ = gameUs_; }

private:
    static float us(int64_t v) { return static_cast<float>(static_cast<double>(v) / 1e6); }
    int64_t gameUs_ = 0, unscaledUs_ = 0, frameUs_ = 0, stepUs_ = 0, sceneLoadUs_ = 0;
    float scale_ = 1.0f;
    int targetFps_ = -1;
};

}  // namespace sh
