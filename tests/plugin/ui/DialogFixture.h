#pragma once
// A headless engine with the plugin root and its dialog templates (the real scene data), events
// sent, store and mail addresses caught by a small opener script, and real taps through the input
// module on the dialogs' objects.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "plugin/PluginFixture.h"
#include "plugin/ui/UIManager.h"
#include "sdk/analytics/AnalyticsService.h"

namespace dialog_test {

struct DialogFixture : ::testing::Test {
    testing_support::TestEngine t;
    testing_support::TempDir work;
    TobrelPlugin::PluginManager* root = nullptr;

    /// Boots a fresh engine with the root; `language` sets the device language first, `assets`
    /// replaces the source tree's assets folder.
    void boot(const std::string& language = "English", const std::filesystem::path& assets = {}) {
        root = nullptr;
        t.engine.reset();
        auto options = testing_support::testOptions(t.dir.path());
        if (!assets.empty()) options.assetsDir = assets;
        t.engine = std::make_unique<engine::Engine>(options);
        t->config().set("system_language", language);
        const auto opener = work.path() / "opener.sh";
        ASSERT_TRUE(engine::writeFileAtomically(
            opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (work.path() / "opened").string() + "'\n"));
        ::chmod(opener.c_str(), 0755);
        t->config().set("url_opener", opener.string());
        root = &plugin_test::bootRoot(*t);
    }
    void SetUp() override { boot(); }
    void forgetOpened() {
        std::filesystem::remove(work.path() / "opened");
        t->log().clear();
    }

    TobrelPlugin::UI::UIManager& ui() { return *root->ui(); }

    /// Whether an active object is at this path (from a root object).
    bool exists(const std::string& path) { return t->find(path) != nullptr; }

    /// Presses and releases on the object's centre, as a finger would, and lets the release's
    /// handlers run.
    void tap(const std::string& path) {
        engine::GameObject* o = t->find(path);
        ASSERT_NE(o, nullptr) << path;
        std::string error;
        auto& input = t->require<engine::Input>();
        ASSERT_TRUE(input.tapObject(*o, error)) << path << ": " << error;
        for (int i = 0; i < 10 && !input.isPointerQueueEmpty(); ++i) t->frame();
        t->frame();
    }

    /// The analytics events of this name sent so far, as the driver prints them (other services,
    /// such as the more-apps start-up, send their own meanwhile).
    nlohmann::json events(const std::string& name) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : t->require<sdk::analytics::AnalyticsService>().sentAsJson())
            if (e["name"] == name) out.push_back(e);
        return out;
    }

    /// The addresses handed to the system's opener, one per line (waits up to 5 s for the
    /// detached opener to write its line).
    std::string opened() {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            if (engine::readFile(work.path() / "opened", text) && !text.empty() && text.back() == '\n')
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }
    /// True when nothing was handed to the opener since the last forgetOpened (the platform logs
    /// every address it opens, or fails to, at the moment it is asked).
    bool openedNothing() {
        for (const auto& l : t->log().lines())
            if (l.text.rfind("Opened \"", 0) == 0 || l.text.rfind("Cannot open \"", 0) == 0) return false;
        return true;
    }

    /// Saves the screen when TESSARO_KEEP_SHOTS names a folder (for looking at the dialogs).
    void keepShot(const std::string& name) {
        if (const char* dir = std::getenv("TESSARO_KEEP_SHOTS"))
            t->require<engine::Renderer>().saveScreenshot(std::filesystem::path(dir) / (name + ".png"));
    }
};

}  // namespace dialog_test
