#pragma once
// Makes the game's levels: walled boards with inner walls, the striker, coin and pocket placed so
// that the coin can be potted with a straight shot or with one bank off a wall, and moving
// obstacles in later levels. The same number always gives the same level.

#include "game/LevelFile.h"
#include "tools/levels/LevelCheck.h"

namespace tessaro::levels {

/// What the curve asks of a level's best solution, as the solver finds it.
struct LevelGoal {
    int shots = 1;  // 2: no one-shot solution may exist, the first shot sets the coin up
    float minForgiveness = 0, maxForgiveness = 1;  // of a one-shot solution
    int minWallContacts = 0;  // the striker's touches of the walls before it meets the coin
    bool moving = true;       // false: no moving bars, the board is the same at every start time
};

/// The goal of the level of this number.
LevelGoal GoalOf(int number);

/// The level of this number (1 to 60 grow harder); another variant is another layout of the same
/// difficulty.
LevelData GenerateLevel(int number, const CheckOptions& options, int variant = 0);

/// The whole level file for levels 1..count, with reproducible member names.
LevelJson GenerateLevelFile(int count, const CheckOptions& options);

}  // namespace tessaro::levels
