#pragma once
// Frame timing: a fixed physics step with an accumulator on top of a real or simulated clock.

#include <chrono>

namespace engine {

struct Time {
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kTargetFrameRate = 60;
    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;  // longer frames are cut (a debugger stop)

    float deltaTime = 0;  // seconds of game time of this frame (the fixed step inside fixed updates)
    double time = 0;      // game seconds at the start of this frame
    float unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = kFixedStep;
    float timeScale = 1;
    long long frameCount = 0;  // frames completed
    bool inFixedStep = false;
    /// Frames per second a windowed run paces itself to (the game asks for 60).
    int targetFrameRate = kTargetFrameRate;
};

/// The source of frame deltas. Simulated: exactly 1/60 s per frame, deterministic, no waiting.
/// Real: measured wall time, and waits to hold the target frame rate.
class FrameClock {
  public:
    explicit FrameClock(bool simulated) : simulated_(simulated), last_(std::chrono::steady_clock::now()) {}
    bool simulated() const { return simulated_; }
    /// Seconds since the previous call (1/60 when simulated).
    float nextDelta();
    /// Sleeps until the frame has lasted 1/targetRate (real clock only).
    void pace(int targetRate);

  private:
    bool simulated_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::time_point frameStart_{};
};

}  // namespace engine
