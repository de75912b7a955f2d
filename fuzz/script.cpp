// libFuzzer target: arbitrary bytes as an automation script, read as `tessaro --script` reads it and
// run against the game (headless, its own data folder, nothing outside the machine reachable).
// Steps are taken as written, except that lengths are cut to keep one input within a second
// (frames, seconds, drags, waits) and that files are written into the fuzzer's own folder. Whatever the
// steps, the run ends with 0 or 1, a failure names its step, and the printed state is valid JSON.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "engine/core/JsonSafe.h"
#include "support/FuzzSupport.h"

namespace {

using nlohmann::json;

constexpr std::size_t kMaxSteps = 16;
constexpr long long kMaxFrames = 30;
constexpr double kMaxSeconds = 0.5;
constexpr double kMaxWaitSeconds = 0.1;

struct Game {
    std::unique_ptr<engine::Engine> engine = fuzzing::quietEngine(fuzzing::scratch().path() / "data");
    tessaro::app::ScriptDriver driver{*engine};
    std::string first;
    Game() {
        tessaro::app::setUpGame(*engine, driver, {});
        int lowest = 0;
        for (auto& s : engine->scenes().all())
            if (first.empty() || s.buildIndex < lowest) first = s.name, lowest = s.buildIndex;
        fuzzing::require(!first.empty(), "the game registers a scene");
    }
};

// A whole number in range is cut to the budget; anything else stays for the step to refuse.
void cut(json& v, double budget) {
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() > budget)
        v = json(static_cast<long long>(budget));
    else if (v.is_number_unsigned() && v.get<std::uint64_t>() > budget)
        v = json(static_cast<long long>(budget));
    else if (v.is_number_float() && v.get<double>() > budget)
        v = json(budget);
}

void keepShort(json& script) {
    if (script.size() > kMaxSteps) script.erase(script.begin() + kMaxSteps, script.end());
    const std::string out = (fuzzing::scratch().path() / "out").string();
    for (auto& step : script) {
        if (!step.is_object() || step.size() != 1) continue;
        const std::string kind = step.begin().key();
        json& a = step.begin().value();
        if (kind == "frames") cut(a, kMaxFrames);
        if (kind == "seconds") cut(a, kMaxSeconds);
        if (kind == "drag" && a.is_object() && a.contains("frames")) cut(a["frames"], kMaxFrames);
        // A wait runs in real time; ten seconds by default.
        if (kind == "wait" && a.is_string()) a = json{{"shown", a}, {"seconds", kMaxWaitSeconds}};
        if (kind == "wait" && a.is_object() && a.contains("seconds")) cut(a["seconds"], kMaxWaitSeconds);
        if (kind == "wait" && a.is_object() && !a.contains("seconds") && a.size() == 1)
            a["seconds"] = kMaxWaitSeconds;
        if ((kind == "dump" || kind == "screenshot") && a.is_string() && !a.get<std::string>().empty())
            a = out + (kind == "dump" ? ".json" : ".png");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A step may end the game (the window's close): the next input gets a new one.
    static std::unique_ptr<Game> running;
    if (running && running->engine->quitRequested()) running.reset();
    if (!running) running = std::make_unique<Game>();
    Game& game = *running;
    json script;
    std::string error;
    if (!tessaro::app::parseScript(std::string_view(reinterpret_cast<const char*>(data), size), "script",
                                   script, error)) {
        fuzzing::require(error.rfind("script ", 0) == 0 && engine::JsonSafe::IsValidUtf8(error),
                         "a refused script says why in valid UTF-8");
        return 0;
    }
    keepShort(script);

    auto& e = *game.engine;
    e.loadSceneNow(game.first);
    std::string failure;
    const int code = game.driver.run(script, failure);
    fuzzing::require(code == 0 || code == 1, "a run ends with 0 or 1");
    if (code == 1)
        fuzzing::require(failure.rfind("step ", 0) == 0 && engine::JsonSafe::IsValidUtf8(failure),
                         "a failed step is named, in valid UTF-8");
    const std::string printed = engine::JsonSafe::Dump(game.driver.state());
    std::string why;
    fuzzing::require(engine::JsonSafe::Parse(printed, why, {64, std::size_t{1} << 30}).has_value(),
                     "the printed state is valid JSON");

    // The next input starts from the same place: no stored settings, the first scene.
    e.prefs().deleteAll();
    e.prefs().save();
    e.log().clear();
    return 0;
}
