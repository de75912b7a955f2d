#include "app/ScriptDriver.h"

#include <cmath>

#include "engine/core/AtomicFile.h"

namespace tessaro::app {

using nlohmann::json;

namespace {
constexpr int kSceneLoadFrameLimit = 600;
constexpr int kMaxFrames = 10'000'000;
}  // namespace

ScriptDriver::ScriptDriver(engine::Engine& engine) : engine_(engine) {
    addBuiltInSteps();
}

void ScriptDriver::addStep(std::string name, Step step) {
    steps_[std::move(name)] = std::move(step);
}

bool ScriptDriver::runUntil(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (condition()) return true;
        engine_.frame();
    }
    return condition();
}

json ScriptDriver::state() const {
    return describeState(engine_, parts_);
}

void ScriptDriver::addBuiltInSteps() {
    addStep("load", [this](const json& arg, std::string& error) {
        if (!arg.is_string()) {
            error = "\"load\" needs a scene name";
            return false;
        }
        int before = engine_.sceneLoadCount();
        if (!engine_.loadScene(arg.get<std::string>())) {
            error = "unknown scene '" + arg.get<std::string>() + "'; the scenes are " +
                    engine_.scenes().namesText();
            return false;
        }
        if (!runUntil([&] { return engine_.sceneLoadCount() > before; }, kSceneLoadFrameLimit)) {
            error = "scene '" + arg.get<std::string>() + "' did not load";
            return false;
        }
        engine_.frame();  // the new scene's start hooks run in this frame
        return true;
    });
    addStep("level", [this](const json& arg, std::string& error) {
        if (!arg.is_number_integer()) {
            error = "\"level\" needs an integer";
            return false;
        }
        if (!engine_.exposed().has("SELECTED_LEVEL")) {
            error = "the game registers no selected level";
            return false;
        }
        std::string why;
        if (!engine_.exposed().set("SELECTED_LEVEL", arg, &why)) {
            error = why;
            return false;
        }
        return true;
    });
    addStep("prefs", [this](const json& arg, std::string& error) {
        if (!arg.is_object()) {
            error = "\"prefs\" needs an object of keys and values";
            return false;
        }
        for (auto& [k, v] : arg.items())
            if (!v.is_number() && !v.is_string()) {
                error = "stored setting '" + k + "' must be an integer, a number or a text";
                return false;
            }
        auto& prefs = engine_.prefs();
        for (auto& [k, v] : arg.items()) {
            if (v.is_number_integer()) {
                auto n = v.get<long long>();
                if (n < INT32_MIN || n > INT32_MAX) {
                    error = "stored setting '" + k + "' is out of the integer range";
                    return false;
                }
                prefs.setInt(k, static_cast<int>(n));
            } else if (v.is_number()) {
                prefs.setFloat(k, v.get<float>());
            } else {
                prefs.setString(k, v.get<std::string>());
            }
        }
        if (!prefs.save()) {
            error = "the stored settings could not be saved";
            return false;
        }
        return true;
    });
    addStep("frames", [this](const json& arg, std::string& error) {
        if (!arg.is_number_integer() || arg.get<long long>() < 0 || arg.get<long long>() > kMaxFrames) {
            error = "\"frames\" needs a whole number from 0 to " + std::to_string(kMaxFrames);
            return false;
        }
        engine_.runFrames(arg.get<int>());
        return true;
    });
    addStep("seconds", [this](const json& arg, std::string& error) {
        if (!arg.is_number() || !std::isfinite(arg.get<double>()) || arg.get<double>() < 0 ||
            arg.get<double>() > kMaxFrames / 60.0) {
            error = "\"seconds\" needs a number of seconds from 0";
            return false;
        }
        engine_.runSeconds(arg.get<double>());
        return true;
    });
    addStep("dump", [this](const json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"dump\" needs a file name";
            return false;
        }
        json s = state();
        s["objects"] = describeObjects(engine_);
        std::string why;
        if (!engine::writeFileAtomically(arg.get<std::string>(), s.dump(2) + "\n", &why)) {
            error = "cannot write " + arg.get<std::string>() + ": " + why;
            return false;
        }
        return true;
    });
}

int ScriptDriver::run(const json& script, std::string& failure) {
    for (size_t i = 0; i < script.size(); ++i) {
        const json& step = script[i];
        std::string error;
        if (!step.is_object() || step.size() != 1) {
            failure = "step " + std::to_string(i) + ": a step is an object with one key";
            return 1;
        }
        const std::string& kind = step.begin().key();
        auto it = steps_.find(kind);
        if (it == steps_.end()) {
            failure = "step " + std::to_string(i) + " (" + kind + "): unknown step";
            return 1;
        }
        if (!it->second(step.begin().value(), error)) {
            failure = "step " + std::to_string(i) + " (" + kind + "): " + error;
            return 1;
        }
        if (engine_.quitRequested()) break;
    }
    return 0;
}

bool readScript(const std::filesystem::path& file, json& out, std::string& error) {
    std::string text;
    if (!engine::readFile(file, text)) {
        error = "cannot read script " + file.string();
        return false;
    }
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        error = "script " + file.string() + " is not valid JSON";
        return false;
    }
    if (!out.is_array()) {
        error = "script " + file.string() + " must be a JSON array of steps";
        return false;
    }
    return true;
}

}  // namespace tessaro::app
