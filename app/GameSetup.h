#pragma once
// Joins the game to the engine for a run: scenes, inspected values, the window, the extra
// automation steps that need the media and input modules.

#include <filesystem>
#include <string>

#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"

namespace tessaro::app {

struct WindowRequest {
    bool fullscreen = false;
    int width = 0, height = 0;
};

void setUpGame(engine::Engine& engine, ScriptDriver& driver, const WindowRequest& window);
/// Opens the game's window; false with a reason when there is no display.
bool openWindow(engine::Engine& engine, std::string& error);
/// Saves the current frame as PNG; false with a reason.
bool saveScreenshot(engine::Engine& engine, const std::filesystem::path& file, std::string& error);

}  // namespace tessaro::app
