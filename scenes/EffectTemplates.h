#pragma once
// The game's templates by resource path, registered with the engine's template registry:
//   "ShockWave"            the striker's contact burst (a ring and sparks; removes itself)
//   "Effects/Confetti"     the completion confetti, falling from the top of the board
//   "Effects/Success"      the flash over the pocket when the coin has been drawn in
//   "Effects/Failure"      the mark over the pocket when the striker has been drawn in
//   "Effects/PocketCircle" the pocket's circle animation during play
//   "Pieces/SpeedPad"      a speed pad (tag "Aimer") that halves a piece's speed at its touch

#include "engine/core/Engine.h"

namespace tessaro {

void RegisterEffectTemplates(engine::Engine& engine);

/// The world pictures' scale: 128 pixels to a world unit (one tile cell).
inline constexpr float kBoardPixelsPerUnit = 128;

/// Sorting orders of the board's layers, shared by the board and the effects.
struct BoardOrder {
    static constexpr int kBackground = -10, kWalls = 0, kPocket = 1, kObstacle = 2, kCoin = 3, kTrail = 4,
                         kStriker = 5, kArrow = 6, kEffects = 7, kHint = 8, kConfetti = 9;
};

}  // namespace tessaro
