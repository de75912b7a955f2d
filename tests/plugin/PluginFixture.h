#pragma once
// A headless engine with a plugin root in a scene of its own, events switched on (not a development
// build) and the analytics SDK uploading at once to whatever a test names.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "plugin/PluginManager.h"
#include "scenes/PluginRoot.h"
#include "support/TestEngine.h"

namespace plugin_test {

/// Sets the settings the plugin tests run under, then loads a scene that holds only the root.
inline TobrelPlugin::PluginManager& bootRoot(engine::Engine& e, const std::string& ingestUrl = {},
                                             bool developmentBuild = false) {
    auto& c = e.config();
    c.set("development_build", developmentBuild ? "on" : "off");
    c.set("network", "on");
    c.set("analytics_ingest_url", ingestUrl);
    c.set("analytics_upload_seconds", 0.0);
    c.set("analytics_retry_seconds", 0.5);
    // No studio server: a dev server left running on this machine must not join the test. A
    // server address the test set itself stays.
    engine::Config shipped;
    shipped.mergeFile(e.assetsDir() / "settings.json", true);
    for (const char* key : {"storage_server_url", "web_server_url"})
        if (c.getString(key) == shipped.getString(key)) c.set(key, "http://127.0.0.1:9");
    if (!e.scenes().find("RootScene"))
        e.scenes().add("RootScene", 0, [](engine::Engine& en) { tessaro::AddPluginRoot(en); });
    e.loadSceneNow("RootScene");
    return *TobrelPlugin::PluginManager::Instance();
}

/// Runs frames (sleeping a little between them, so local servers can answer) until the
/// condition holds or `seconds` of wall time passed.
inline bool framesUntil(engine::Engine& e, const std::function<bool()>& condition, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        e.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace plugin_test
