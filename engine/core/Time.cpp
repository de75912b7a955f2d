#include "engine/core/Time.h"

#include <thread>

namespace engine {

float FrameClock::nextDelta() {
    if (simulated_) return 1.0f / Time::kTargetFrameRate;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    frameStart_ = now;
    return dt;
}

void FrameClock::pace(int targetRate) {
    if (simulated_ || targetRate <= 0) return;
    auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / targetRate));
    auto end = frameStart_ + frame;
    if (std::chrono::steady_clock::now() < end) std::this_thread::sleep_until(end);
}

}  // namespace engine
