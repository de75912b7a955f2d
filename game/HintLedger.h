#pragma once
// HintLedger: what the hint remembers across the play scene's restarts on one level: the shots
// taken there without potting the coin (a restart after a potted striker keeps them) and whether
// the hint was earned for the next start. It belongs to the engine, so it lives for the run and
// forgets everything when another level starts. Main thread only.

#include "engine/core/Module.h"

namespace engine {
class Engine;
}

namespace tessaro {

class HintLedger : public engine::Module {
  public:
    explicit HintLedger(engine::Engine&) {}

    /// Shots taken without potting the coin before the hint is free.
    static constexpr int kFreeAfterShots = 3;

    /// Starts counting for `level` unless it is the level counted already.
    void enterLevel(int level) {
        if (level == level_) return;
        level_ = level;
        missedShots_ = 0;
        granted_ = false;
    }
    /// A shot of the current level ended without the coin in the pocket.
    void shotMissed() { ++missedShots_; }
    /// The coin was potted (or the level skipped): the count starts again.
    void levelDone() {
        missedShots_ = 0;
        granted_ = false;
    }
    int missedShots() const { return missedShots_; }
    bool free() const { return missedShots_ >= kFreeAfterShots; }
    /// The hint shows at the next start of the current level.
    void grant() { granted_ = true; }
    /// True once after grant(): the start that shows the hint takes it.
    bool takeGrant() {
        bool g = granted_;
        granted_ = false;
        return g;
    }

  private:
    int level_ = 0;
    int missedShots_ = 0;
    bool granted_ = false;
};

}  // namespace tessaro
