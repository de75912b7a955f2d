#pragma once
// The play scene ("PlayScene", build index 2). The board part is what the level loader builds
// into and what the level editor shows: the loader on the grid object, the tile map and obstacle
// templates, the striker, the pocket, the coin and the main camera. The play scene adds the
// gameplay and the screens on top of it.

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace tessaro {

class JsonSet_;

struct PlayBoard {
    engine::Ref<JsonSet_> loader;
    engine::Ref<engine::GameObject> grid;  // the loader's object; parents the tile maps
    engine::Ref<engine::GameObject> striker, pocket, coin, camera;
    engine::Ref<engine::GameObject> cameraHolder;                 // the camera's parent, which a shake moves
    engine::Ref<engine::GameObject> rightObstacle, leftObstacle;  // inactive templates
};

/// Builds the board part into the active scene. The loader comes first, so that its start (which
/// loads the level) runs before the start of anything that reads the loaded level.
PlayBoard BuildPlayBoard(engine::Engine& engine);

/// Builds the whole play scene.
void BuildPlayScene(engine::Engine& engine);

}  // namespace tessaro
