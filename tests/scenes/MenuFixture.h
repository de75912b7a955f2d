#pragma once
// The menu scenes booted for real, headless: a fresh data folder that outlives restarts of the
// engine (a second launch), the analytics events sent, taps by object path as a finger would.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AtomicFile.h"

#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "progress/AudioHandler.h"
#include "progress/HomeScreenHandler.h"
#include "progress/LevelSelector.h"
#include "scenes/GameScenes.h"
#include "sdk/analytics/AnalyticsService.h"
#include "support/TestEngine.h"

namespace menutest {

class Menus : public ::testing::Test {
  protected:
    void SetUp() override { launch(); }
    void TearDown() override { e.reset(); }

    /// A launch of the game on the fixture's data folder (the class-level values as a new process
    /// has them).
    void launch() {
        e.reset();
        tessaro::HomeScreenHandler::FirstTime = false;
        tessaro::LevelSelector::loc = 0;
        tessaro::LevelSelector::SELECTED_LEVEL = 0;
        e = std::make_unique<engine::Engine>(testing_support::testOptions(dir.path() / "data"));
        auto& c = e->config();
        c.set("development_build", "off");  // the analytics events are sent
        // No studio server: one left running on this machine must not join the test.
        c.set("storage_server_url", "http://127.0.0.1:9");
        c.set("web_server_url", "http://127.0.0.1:9");
        // Addresses opened with the system land in a file instead of a browser, written whole and
        // then renamed: the file exists only once it holds the address (the shell creates a file
        // it redirects to before it writes, and a reader could catch it empty).
        const std::filesystem::path opener = dir.path() / "opener.sh";
        if (!std::filesystem::exists(opener)) {
            const std::string file = (dir.path() / "opened.txt").string();
            engine::writeFileAtomically(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + file + ".$$' && mv '" +
                                                    file + ".$$' '" + file + "'\n");
            ::chmod(opener.c_str(), 0755);
        }
        c.set("url_opener", opener.string());
        tessaro::RegisterGameScenes(*e);
    }
    /// A first launch: the data folder emptied, then a launch.
    void fresh() {
        e.reset();
        std::filesystem::remove_all(dir.path() / "data");
        launch();
    }
    void open(const char* scene) {
        ASSERT_TRUE(e->loadSceneNow(scene)) << scene;
        e->frame();
    }
    /// Taps the object at `path` where a finger would and runs until the press is handled and a
    /// scene it asked for has loaded.
    bool tap(const std::string& path) {
        std::string error;
        auto& input = e->require<engine::Input>();
        if (!input.tapObject(path, error)) {
            ADD_FAILURE() << "tap " << path << ": " << error;
            return false;
        }
        while (!input.isPointerQueueEmpty()) e->frame();
        e->frame();
        return true;
    }
    std::vector<std::string> events(const std::string& name) {
        std::vector<std::string> out;
        for (auto& ev : e->require<sdk::analytics::AnalyticsService>().sent())
            if (ev.name == name) out.push_back(ev.parameters.value("Action", std::string()));
        return out;
    }
    /// The address last opened with the system (waits up to 5 s for the opener to run).
    std::string opened() {
        std::string text;
        for (int i = 0; i < 500 && !engine::readFile(dir.path() / "opened.txt", text); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return text;
    }
    std::string layer(const char* canvasObject) {
        engine::GameObject* o = e->findIncludingInactive(canvasObject);
        auto* c = o ? o->getComponent<engine::Canvas>() : nullptr;
        return c ? c->sortingLayerName() : std::string("(no canvas)");
    }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = e->findIncludingInactive(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
};

}  // namespace menutest
