/*
 * Runs automation scripts: JSON arrays whose steps are objects with one key, the step's name, and
 * its argument as the value. readScript loads and checks the text, and run then looks up each name
 * in the table that the constructor and outside callers of addStep have filled, stopping at the
 * first step that fails. A step reports through its bool and an error text, to which run adds the
 * index and the name. State parts are collected separately and come together in state(), which the
 * "dump" step also writes to a file.
 */
#include "app/ScriptDriver.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/ProcessMemory.h"

namespace tessaro::app {

using nlohmann::json;

namespace {
constexpr int kSceneLoadFrameLimit = 600;
// Bounds both the "frames" and the "seconds" step; at 60 frames a second it comes to about 166,667
// seconds.
constexpr int kMaxFrames = 10'000'000;
constexpr engine::JsonLimits kScriptLimits{16, std::size_t{16} << 20};

// Marks strings as text, so that a message about "5" given in quotes cannot be mistaken for one
// about the number 5.
std::string described(const json& v) {
    return v.is_string() ? "the text " + engine::JsonSafe::Dump(v) : engine::JsonSafe::Dump(v);
}

// The value a script gives a stored setting, checked against the kind the key holds (declared by
// the game or stored now): an integer within 32 bits, a number within a float's range, a text
// within the store's limit. A key of no known kind takes the kind of the value.
std::optional<engine::Prefs::Value> storedValue(const std::string& key, const json& v,
                                                std::optional<engine::Prefs::Kind> expected,
                                                std::string& error) {
    using Kind = engine::Prefs::Kind;
    const std::string name = "stored setting '" + key + "'";
    // Stays empty for booleans, null, arrays and objects, which no setting can hold; the check
    // below refuses them whatever kind is expected.
    std::optional<Kind> given;
    if (v.is_number_integer())
        given = Kind::Integer;
    else if (v.is_number_float())
        given = Kind::Float;
    else if (v.is_string())
        given = Kind::Text;
    // The expected kind wins over the given one. For a key of kind Float the value 3 is accepted
    // as a number; for one of kind Integer even 3.0 is refused, because the parser keeps it as a
    // float.
    const Kind kind = expected.value_or(given.value_or(Kind::Text));
    // A whole number serves where a number is needed; nothing else crosses kinds.
    const bool fits = given == kind || (kind == Kind::Float && given == Kind::Integer);
    if (!given || !fits) {
        error = name + " must be " +
                (expected ? engine::Prefs::KindName(*expected) : "an integer, a number or a text") +
                ", not " + described(v);
        return std::nullopt;
    }
    if (kind == Kind::Integer) {
        // Unsigned values are compared as such, since a huge one read as signed could turn
        // negative and pass. 2147483647 is accepted and 2147483648 refused, which keeps the later
        // cast to int exact.
        bool inRange = !v.is_number_unsigned()
                           ? v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX
                           : v.get<std::uint64_t>() <= INT32_MAX;
        if (!inRange) {
            error = name + " is " + described(v) + ", out of the integer range -2147483648 to 2147483647";
            return std::nullopt;
        }
        return v.get<std::int64_t>();
    }
    if (kind == Kind::Float) {
        const double d = v.get<double>();
        // Written as a negation so that NaN fails as well as infinity. The later cast to float
        // relies on this range.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
            error = name + " is " + described(v) + ", out of the range of a stored number (about 3.4e38)";
            return std::nullopt;
        }
        return d;
    }
    // Only a string gets this far, so get_ref cannot throw. The limit counts bytes, so text with
    // accented letters reaches it with fewer characters.
    const auto& text = v.get_ref<const std::string&>();
    if (text.size() > engine::Prefs::kMaxValueBytes) {
        error = name + " is a text of " + std::to_string(text.size()) + " bytes, longer than the limit of " +
                std::to_string(engine::Prefs::kMaxValueBytes);
        return std::nullopt;
    }
    return text;
}

}  // namespace

// The closures registered here capture this, so the driver has to stay at its address while they
// are in use.
ScriptDriver::ScriptDriver(engine::Engine& engine) : engine_(engine) {
    addBuiltInSteps();
    addStatePart("memory", [this] { return memory_; });
}

// A name that is already taken gets the new step in place of the old one, so the order of
// registration matters when two share a name.
void ScriptDriver::addStep(std::string name, Step step) {
    steps_[std::move(name)] = std::move(step);
}

// Runs at most limit frames and tests the condition before each one and once more after the last.
// A condition that already holds costs no frame, and with a limit of 0 it is just tested once.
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
        // Taken before the request, so that the load shows as an increase. A count also works when
        // the script loads the scene that is already open, where comparing names would tell
        // nothing.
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
        // Asked first so that a missing value and a refused one get different messages. The range
        // is left to set, whose reason is passed on.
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
        // Every value is checked before any is stored, so that a refused step changes nothing.
        auto& prefs = engine_.prefs();
        std::vector<std::pair<std::string, engine::Prefs::Value>> values;
        for (auto& [k, v] : arg.items()) {
            auto value = storedValue(k, v, prefs.expectedKind(k), error);
            if (!value) return false;
            values.emplace_back(k, std::move(*value));
        }
        for (auto& [k, value] : values) {
            // storedValue has already checked the ranges, so neither cast loses the value's size,
            // and the last branch can only meet a string.
            if (auto* n = std::get_if<std::int64_t>(&value))
                prefs.setInt(k, static_cast<int>(*n));
            else if (auto* d = std::get_if<double>(&value))
                prefs.setFloat(k, static_cast<float>(*d));
            else
                prefs.setString(k, std::get<std::string>(value));
        }
        // The values have been set by now; a failure here concerns only the saving.
        if (!prefs.save()) {
            error = "the stored settings could not be saved";
            return false;
        }
        return true;
    });
    addStep("frames", [this](const json& arg, std::string& error) {
        // An unsigned number of 2^63 or more turns negative when read as long long and is refused
        // by the first comparison, so get<int>() below sees only 0 to 10,000,000.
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
    addStep("memory", [this](const json& arg, std::string& error) {
        // A sample of the resident memory, under the script's label, for runs that watch it grow.
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"memory\" needs a label for the sample";
            return false;
        }
        auto bytes = engine::residentMemoryBytes();
        if (!bytes) {
            error = "the system does not tell the resident memory";
            return false;
        }
        // Samples add up over the script in the order taken and appear in the state under
        // "memory".
        memory_.push_back(
            {{"label", arg}, {"frame", engine_.time().frameCount}, {"residentKiB", *bytes / 1024}});
        return true;
    });
    addStep("dump", [this](const json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"dump\" needs a file name";
            return false;
        }
        // The object list is added to this copy only; state() itself does not carry it.
        json s = state();
        s["objects"] = describeObjects(engine_);
        std::string why;
        if (!engine::writeFileAtomically(arg.get<std::string>(), engine::JsonSafe::Dump(s, 2) + "\n", &why)) {
            error = "cannot write " + arg.get<std::string>() + ": " + why;
            return false;
        }
        return true;
    });
}

// Expects the array that parseScript guarantees. Returns 0 or 1, with failure filled only for 1;
// an empty script succeeds without running anything.
int ScriptDriver::run(const json& script, std::string& failure) {
    for (size_t i = 0; i < script.size(); ++i) {
        const json& step = script[i];
        std::string error;
        if (!step.is_object() || step.size() != 1) {
            failure = "step " + std::to_string(i) + ": a step is an object with one key";
            return 1;
        }
        // The size check above ensures that there is a first entry to read.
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
        // Tested after the step's result, so a step that fails while the game quits still counts
        // as failed. Otherwise the remaining steps are skipped and the run ends as a success.
        if (engine_.quitRequested()) break;
    }
    return 0;
}

// The name only opens the error messages. out is written on success alone, so a refused script
// leaves the caller's value as it was.
bool parseScript(std::string_view text, const std::string& name, json& out, std::string& error) {
    std::string why;
    auto doc = engine::JsonSafe::Parse<json>(text, why, kScriptLimits);
    if (!doc) {
        error = name + " " + why;
        return false;
    }
    if (!doc->is_array()) {
        error = name + " must be a JSON array of steps";
        return false;
    }
    out = std::move(*doc);
    return true;
}

bool readScript(const std::filesystem::path& file, json& out, std::string& error) {
    std::string text;
    if (!engine::readFile(file, text)) {
        error = "cannot read script " + file.string();
        return false;
    }
    return parseScript(text, "script " + file.string(), out, error);
}

}  // namespace tessaro::app
