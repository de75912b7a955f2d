#include "app/App.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonSafe.h"
#include "tools/editor/LevelEditor.h"

namespace tessaro::app {

namespace {

/// SIGINT/SIGTERM end a run cleanly (stored settings saved, log closed): the signals are read from
/// a descriptor once per frame instead of interrupting the game.
class StopSignals {
  public:
    StopSignals() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        if (sigprocmask(SIG_BLOCK, &set, &old_) == 0) fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~StopSignals() {
        if (fd_ >= 0) close(fd_);
        sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    bool received() {
        if (fd_ < 0) return false;
        signalfd_siginfo info;
        return read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    }

  private:
    int fd_ = -1;
    sigset_t old_{};
};

int fail(const std::string& message) {
    std::fprintf(stderr, "tessaro: %s\n", message.c_str());
    return 2;
}

}  // namespace

int run(int argc, char** argv) {
    std::string error, help;
    auto parsed = parseCommandLine(argc, argv, error, help);
    if (!parsed) {
        if (!help.empty()) {
            std::cout << help;
            return 0;
        }
        return fail(error);
    }
    const Options& opt = *parsed;

    nlohmann::json script;
    if (!opt.script.empty() && !readScript(opt.script, script, error)) return fail(error);

    engine::EngineOptions eo;
    eo.headless = opt.headless;
    eo.dataDir = opt.dataDir;
    eo.assetsDir = opt.assetsDir;
    eo.settingsFile = opt.settingsFile;
    eo.logInfoToStderr = opt.verbose;
    engine::Engine engine(eo);
    // A --settings file that cannot be used ends the run with the engine's line, which says why.
    if (!opt.settingsFile.empty())
        for (auto& line : engine.log().lines())
            if (line.text.rfind("settings file " + opt.settingsFile.string() + " ", 0) == 0)
                return fail(line.text);

    if (!opt.language.empty()) engine.config().set("system_language", opt.language);

    WindowRequest window{opt.fullscreen, opt.width, opt.height};
    ScriptDriver driver(engine);
    setUpGame(engine, driver, window);

    if (opt.level) {
        std::string why;
        if (!engine.exposed().set("SELECTED_LEVEL", *opt.level, &why)) return fail("--level: " + why);
    }

    // The editor is one more scene: it runs in the same loop as the game (display check,
    // --frames, --screenshot, signals).
    std::string first;
    if (opt.edit) {
        first = tessaro::editor::RegisterEditorScene(engine, *opt.edit);
    } else if (opt.scene) {
        first = *opt.scene;
        if (first.empty())
            return fail("--scene needs a scene name; the scenes are " + engine.scenes().namesText());
        if (!engine.scenes().find(first))
            return fail("--scene: unknown scene '" + first + "'; the scenes are " +
                        engine.scenes().namesText());
    } else if (opt.level) {
        // --level N plays level N at once, as the level grid's button for it would.
        first = "PlayScene";
    } else {
        // A run opens on the scene of build index 0, the home screen.
        const engine::SceneInfo* home = engine.scenes().find(0);
        if (!home) return fail("no scene has build index 0");
        first = home->name;
    }
    if (!opt.headless && !openWindow(engine, error))
        return fail(error + " (use --headless to run without a display)");

    bool wantsPicture = !opt.screenshot.empty();
    // A window shows every frame; a headless run draws only the pictures it saves (the screenshot
    // at the end, a script's screenshot steps), each drawn from the state of its frame.
    engine.setRendering(!opt.headless);
    engine.loadSceneNow(first);

    if (!opt.script.empty()) {
        std::string failure;
        int code = driver.run(script, failure);
        if (code == 0 && wantsPicture && !saveScreenshot(engine, opt.screenshot, failure)) code = 1;
        std::cout << engine::JsonSafe::Dump(driver.state()) << std::endl;
        if (code != 0) std::fprintf(stderr, "tessaro: %s\n", failure.c_str());
        engine.prefs().save();
        return code;
    }

    StopSignals signals;
    long long frames = 0;
    // A headless run without a frame count plays until it is stopped: at the window's frame rate
    // (its clock counts 1/60 s a frame), not as fast as the processor allows.
    const bool pacedHeadless = opt.headless && !opt.frames;
    const auto frameLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / engine::Time::kTargetFrameRate));
    auto nextFrame = std::chrono::steady_clock::now();
    while (!engine.quitRequested()) {
        if (opt.frames && frames >= *opt.frames) break;
        engine.frame();
        ++frames;
        if (!opt.headless && !opt.frames) {
            engine.waitForNextFrame();  // sleeps while nothing is due and nothing comes in
        } else if (!opt.headless) {
            engine.clock().pace(engine.time().targetFrameRate);  // a counted run keeps its length
        } else if (pacedHeadless) {
            nextFrame = std::max(nextFrame + frameLength, std::chrono::steady_clock::now() - frameLength);
            std::this_thread::sleep_until(nextFrame);
        }
        if (signals.received()) engine.requestQuit();
    }
    int code = 0;
    if (wantsPicture && !saveScreenshot(engine, opt.screenshot, error)) {
        std::fprintf(stderr, "tessaro: %s\n", error.c_str());
        code = 1;
    }
    engine.prefs().save();
    return code;
}

}  // namespace tessaro::app
