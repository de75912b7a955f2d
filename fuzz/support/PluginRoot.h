#pragma once
// The plugin root for the fuzz targets of the plugin's parsers: a quiet engine (FuzzSupport.h)
// whose storage server is a folder of the fuzzing process, read through file addresses, and a
// scene that holds only the root, loaded once.
#include <filesystem>
#include <functional>
#include <memory>

#include "plugin/PluginManager.h"
#include "scenes/PluginRoot.h"
#include "support/FuzzSupport.h"

namespace fuzzing {

struct PluginKit {
    std::filesystem::path storage = scratch().path() / "storage";
    std::unique_ptr<engine::Engine> engine;
    TobrelPlugin::PluginManager* root = nullptr;

    PluginKit() {
        std::filesystem::create_directories(storage);
        engine = quietEngine(scratch().path() / "data");
        auto& c = engine->config();
        c.set("development_build", "off");
        c.set("storage_server_url", "file://" + storage.string());
        engine->scenes().add("RootScene", 0, [](engine::Engine& e) { tessaro::AddPluginRoot(e); });
        engine->loadSceneNow("RootScene");
        root = TobrelPlugin::PluginManager::Instance();
        require(root != nullptr, "the plugin root is made");
    }

    /// Runs frames until the condition holds; false after `frames` frames.
    bool framesUntil(const std::function<bool()>& condition, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            engine->frame();
        }
        return condition();
    }
};

}  // namespace fuzzing
