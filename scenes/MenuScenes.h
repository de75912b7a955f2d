#pragma once
// Placeholder home ("HomeScene", build index 0) and level selection ("LevelScene", 1) screens until
// the menus are built: the home screen carries the plugin root and the audio player and a Play
// button that starts the level the player reached last; the level screen leads back to play.

#include "engine/core/Engine.h"

namespace tessaro {

void BuildHomeScene(engine::Engine& engine);
void BuildLevelScene(engine::Engine& engine);

}  // namespace tessaro
