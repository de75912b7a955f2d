#pragma once
// Makes the game's levels: walled boards with inner walls, the striker, coin and pocket placed so
// that the coin can be potted with a straight shot or with one bank off a wall, and moving
// obstacles in later levels. The same number always gives the same level.

#include "game/LevelFile.h"
#include "tools/levels/LevelCheck.h"

namespace tessaro::levels {

/// The level of this number (1 to 60 grow harder); another variant is another layout of the same
/// difficulty.
LevelData GenerateLevel(int number, const CheckOptions& options, int variant = 0);

/// The whole level file for levels 1..count, with reproducible member names.
LevelJson GenerateLevelFile(int count, const CheckOptions& options);

}  // namespace tessaro::levels
