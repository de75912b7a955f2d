#pragma once
// Joins the game's scenes and its inspected class-level values to an engine.

#include "engine/core/Engine.h"

namespace tessaro {

/// Registers the game's scenes by name and build index, and its inspected values.
void RegisterGameScenes(engine::Engine& engine);

/// The class-level values the automation driver and tools read: "SELECTED_LEVEL" (which a
/// script or the command line may also set, to a level from 1 to numberOfLevels),
/// "numberOfLevels", "Enabled", "_CameraSize", the level grid's kept offset "loc", the pager's
/// "LevelLastPage" and the home screen's "FirstTime".
void RegisterInspectedValues(engine::Engine& engine);

}  // namespace tessaro
