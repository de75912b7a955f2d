#pragma once
// CheckCollision: the pocket's rules. Its class-level flags are shared with the aiming and the
// board pieces.

#include <cstdint>

#include "engine/core/Component.h"

namespace tessaro {

class CheckCollision : public engine::ComponentOf<CheckCollision> {
  public:
    /// True from the moment the coin drops into the pocket until the completion screen shows, and
    /// after a granted skip until the play scene starts again: aiming takes no input meanwhile.
    static inline bool IsGameOver = false;
    /// Coins potted since the program started (paces the interstitial ads).
    static inline std::int32_t GameCounter = 0;
};

}  // namespace tessaro
