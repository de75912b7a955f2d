#include "app/GameSetup.h"

namespace tessaro::app {

void setUpGame(engine::Engine&, ScriptDriver&, const WindowRequest&) {}

bool saveScreenshot(engine::Engine&, const std::filesystem::path& file, std::string& error) {
    error = "cannot save " + file.string() + ": this build has no renderer";
    return false;
}

int runEditor(engine::Engine& engine, int) {
    engine.log().error("This build has no level editor");
    return 2;
}

}  // namespace tessaro::app
