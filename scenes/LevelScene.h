#pragma once
// The level selection screen ("LevelScene", build index 1): the top bar with the way home and the
// balance, and below it a vertical scroll view whose viewport (a mask) receives the grid page that
// LevelSelector builds: sixty numbered icons, four to a row, each with its star row and lock mark.

#include "engine/core/Engine.h"

namespace tessaro {

void BuildLevelScene(engine::Engine& engine);

}  // namespace tessaro
