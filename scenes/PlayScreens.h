#pragma once
// The play scene's game on top of its board: the camera's controls and shake, the backdrop, the
// striker's contact effects and sound, its skins and trails, the aiming arrow with its gauge and
// the hand hint, the pocket's rules with its effects and the confetti, the moving obstacles, the
// full-screen input surface, and the screens: the in-play screen, the completion screen and the
// rewarded-ad offer.

#include "engine/core/Engine.h"
#include "scenes/PlayScene.h"

namespace tessaro {

/// Adds the game to a board built by BuildPlayBoard.
void BuildPlayGame(engine::Engine& engine, const PlayBoard& board);

}  // namespace tessaro
