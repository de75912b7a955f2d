#include "app/GameSetup.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/anim/Tweens.h"
#include "engine/audio/Audio.h"
#include "engine/bundle/BundleAutomation.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/web/Web.h"
#include "plugin/PluginAutomation.h"
#include "progress/LevelSelector.h"
#include "progress/StoredKinds.h"
#include "scenes/GameScenes.h"
#include "scenes/MenuAutomation.h"
#include "scenes/PlayAutomation.h"
#include "sdk/android/WebViewAutomation.h"

namespace tessaro::app {

using nlohmann::json;

namespace {

constexpr int kInputFrameLimit = 100000;
constexpr double kWaitSeconds = 10, kMaxWaitSeconds = 600;
// Frames a scroll view may take to come to rest after a scroll.
constexpr int kSettleFrameLimit = 600;
// Logical screen pixels; far beyond the 1080x1920 screen, and well within what converts to a
// float and a pixel.
constexpr double kMaxPointCoordinate = 100000;

// A JSON integer within [min, max], compared as the 64-bit number it is (4294967297 must not wrap
// to 1 on the way to an int).
bool wholeNumberIn(const json& v, std::int64_t min, std::int64_t max) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::max<std::int64_t>(max, 0)) &&
               (min <= 0 || u >= static_cast<std::uint64_t>(min));
    }
    const auto n = v.get<std::int64_t>();
    return n >= min && n <= max;
}

bool readPoint(const json& v, engine::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    const double x = v[0].get<double>(), y = v[1].get<double>();
    if (!(std::fabs(x) <= kMaxPointCoordinate && std::fabs(y) <= kMaxPointCoordinate)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

void addInputSteps(engine::Engine& engine, ScriptDriver& driver) {
    driver.addStep("tap", [&engine, &driver](const json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"tap\" needs an object name or path";
            return false;
        }
        auto& input = engine.require<engine::Input>();
        if (!input.tapObject(arg.get<std::string>(), error)) return false;
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the tap did not finish";
            return false;
        }
        engine.frame();  // handlers of the release run in this frame
        return true;
    });
    driver.addStep("drag", [&engine, &driver](const json& arg, std::string& error) {
        engine::Vec2 from, to;
        if (!arg.is_object() || !readPoint(arg.value("from", json()), from) ||
            !readPoint(arg.value("to", json()), to)) {
            error =
                "\"drag\" needs {\"from\": [x, y], \"to\": [x, y], \"frames\": N} with x and y from -100000 "
                "to 100000";
            return false;
        }
        json frames = arg.value("frames", json(1));
        if (!wholeNumberIn(frames, 1, kInputFrameLimit)) {
            error = "\"drag\" needs a whole number of frames from 1 to " + std::to_string(kInputFrameLimit);
            return false;
        }
        json hold = arg.value("hold", json(false));
        if (!hold.is_boolean()) {
            error = "\"drag\" takes \"hold\": true or false";
            return false;
        }
        auto& input = engine.require<engine::Input>();
        if (hold.get<bool>())
            input.injectDragAndHold(from, to, frames.get<int>());
        else
            input.injectDrag(from, to, frames.get<int>());
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the drag did not finish";
            return false;
        }
        engine.frame();
        return true;
    });
    driver.addStep("type", [&engine, &driver](const json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"type\" needs the text to type";
            return false;
        }
        auto& input = engine.require<engine::Input>();
        engine::GameObject* focused = input.selected();
        if (!focused || !focused->getComponent<engine::InputField>()) {
            error = "no text field has the keyboard focus (tap one first)";
            return false;
        }
        input.injectText(arg.get<std::string>());
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the typing did not finish";
            return false;
        }
        engine.frame();
        return true;
    });
    driver.addStep("key", [&engine, &driver](const json& arg, std::string& error) {
        const std::string name = arg.is_string() ? arg.get<std::string>() : std::string();
        const SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        if (key == SDLK_UNKNOWN) {
            error = "\"key\" needs a key name such as \"Return\", \"Backspace\" or \"Escape\"" +
                    (name.empty() ? std::string() : ", not \"" + name + "\"");
            return false;
        }
        auto& input = engine.require<engine::Input>();
        input.injectKey(key);
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the key press did not finish";
            return false;
        }
        engine.frame();
        return true;
    });
    driver.addStep("wait", [&engine](const json& arg, std::string& error) {
        // Until an object shows ("Path") or no longer shows ({"gone": "Path"}), running frames, at
        // most a number of real seconds: for what waits on the network or another thread.
        const char* usage =
            "\"wait\" needs an object path, or {\"shown\" or \"gone\": \"path\", \"seconds\": 10}";
        std::string path;
        bool gone = false;
        double seconds = kWaitSeconds;
        if (arg.is_string()) {
            path = arg.get<std::string>();
        } else if (arg.is_object()) {
            for (const auto& [k, v] : arg.items()) {
                if ((k == "shown" || k == "gone") && v.is_string() && path.empty()) {
                    path = v.get<std::string>();
                    gone = k == "gone";
                } else if (k == "seconds" && v.is_number() && std::isfinite(v.get<double>()) &&
                           v.get<double>() > 0 && v.get<double>() <= kMaxWaitSeconds) {
                    seconds = v.get<double>();
                } else {
                    error = usage;
                    return false;
                }
            }
        }
        if (path.empty()) {
            error = usage;
            return false;
        }
        auto holds = [&] { return (engine.find(path) != nullptr) != gone; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > end) {
                error = "'" + path + "' " + (gone ? "still shows" : "did not show") + " after " +
                        json(seconds).dump() + " s";
                return false;
            }
            engine.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    });
    driver.addStep("release", [&engine, &driver](const json&, std::string& error) {
        auto& input = engine.require<engine::Input>();
        if (!input.getMouseButton(0)) {
            error = "no pointer is held (a drag with \"hold\": true holds one)";
            return false;
        }
        input.injectRelease();
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the release did not finish";
            return false;
        }
        engine.frame();
        return true;
    });
    driver.addStep("scroll", [&engine, &driver](const json& arg, std::string& error) {
        engine::Vec2 at, by;
        if (!arg.is_object() || !readPoint(arg.value("at", json()), at) ||
            !readPoint(arg.value("by", json()), by)) {
            error = "\"scroll\" needs {\"at\": [x, y], \"by\": [dx, dy]}";
            return false;
        }
        engine.require<engine::UiSystem>().layout();
        auto& input = engine.require<engine::Input>();
        engine::GameObject* hit = input.hitTest(at);
        engine::ScrollRect* view = nullptr;
        for (engine::GameObject* g = hit; g && !view; g = g->parent()) {
            auto* s = g->getComponent<engine::ScrollRect>();
            if (s && s->isActiveAndEnabled()) view = s;
        }
        char where[64];
        std::snprintf(where, sizeof where, "(%.0f, %.0f)", static_cast<double>(at.x),
                      static_cast<double>(at.y));
        if (!view) {
            error = std::string("no scroll view at ") + where;
            return false;
        }
        const float step = view->scrollSensitivity();
        if (!(step > 0)) {
            error = "the scroll view '" + view->gameObject().path() + "' does not scroll";
            return false;
        }
        // The wheel moves the content by its sensitivity per notch; turned towards the user it
        // moves the content up. `by` is the content's movement in screen pixels (y up).
        input.injectScroll(at, engine::Vec2{by.x / step, -by.y / step});
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kInputFrameLimit)) {
            error = "the scroll did not finish";
            return false;
        }
        // Until the content rests (an elastic view springs back from past its end).
        auto ref = view->refAs<engine::ScrollRect>();
        engine::Vec2 last = view->contentPosition();
        int still = 0;
        driver.runUntil(
            [&] {
                engine::ScrollRect* v = ref.get();
                if (!v) return true;
                engine::Vec2 now = v->contentPosition();
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 2;
            },
            kSettleFrameLimit);
        return true;
    });
    driver.addStep("screenshot", [&engine](const json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"screenshot\" needs a file name";
            return false;
        }
        return saveScreenshot(engine, arg.get<std::string>(), error);
    });
}

}  // namespace

void setUpGame(engine::Engine& engine, ScriptDriver& driver, const WindowRequest& window) {
    // The modules every run needs exist from the start, in the frame order they declare.
    engine.require<engine::Input>();
    engine.require<engine::Web>();
    engine.require<engine::Audio>();
    engine.require<engine::Tweens>();
    auto& renderer = engine.require<engine::Renderer>();
    if (!engine.headless()) {
        renderer.setWindowSize(window.width, window.height);
        renderer.setFullscreen(window.fullscreen);
        // The window as the player left it, unless the command line says otherwise.
        engine.require<engine::DesktopWindow>().restore(window.width > 0 && window.height > 0,
                                                        window.fullscreen);
    }
    addInputSteps(engine, driver);
    TobrelPlugin::AddPluginAutomation(engine, driver);
    sdk::android::AddWebViewAutomation(engine, driver);
    driver.addStatePart("screens", [&engine] {
        auto* ui = engine.find<engine::UiSystem>();
        return ui ? json(ui->activeScreens()) : json::array();
    });
    engine::AddBundleAutomation(engine, driver);
    tessaro::RegisterGameScenes(engine);
    tessaro::StoredKinds::Declare(engine.prefs());
    tessaro::AddMenuAutomation(engine, driver);
    tessaro::AddPlayAutomation(engine, driver);
    // A run that goes to the board without the home screen's Play (--scene PlayScene, a script)
    // plays the level that Play would start: the one the player reached last, else the first.
    engine.exposed().set("SELECTED_LEVEL", tessaro::LevelSelector::StoredLastLevel(engine.prefs()));
}

bool openWindow(engine::Engine& engine, std::string& error) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Without a display SDL would fall back to an invisible window; a player would see nothing.
    // Only an explicit SDL_VIDEODRIVER choice (tests, tools) may run that way.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = "no display to show the game window on";
        return false;
    }
    std::string why;
    if (!engine.require<engine::Renderer>().openWindow(&why)) {
        error = "cannot open the game window: " + why;
        return false;
    }
    // A display that is named but cannot be reached ends in the same fallback.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !set("SDL_VIDEODRIVER")) {
        error = "no display to show the game window on";
        return false;
    }
    return true;
}

bool saveScreenshot(engine::Engine& engine, const std::filesystem::path& file, std::string& error) {
    std::string why;
    if (!engine.require<engine::Renderer>().saveScreenshot(file, &why)) {
        error = why;  // it names the file already
        return false;
    }
    return true;
}

}  // namespace tessaro::app
