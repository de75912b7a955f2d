// Starting the game and running it through: the time from nothing to the first rendered frame of
// "HomeScene", inside one program and as a whole process, beside an empty program linked to the
// same libraries; and the peak resident memory of a headless run that plays ten levels through
// their solutions.
//
// Inside the program: an engine made, the game joined to it as the executable does, "HomeScene"
// loaded and one frame rendered (headless, into the offscreen target); beside it the same engine
// rendering one frame of a scene that holds only a camera, which clears the target. As processes
// (fresh data folder each run): `tessaro --headless --frames 1 --screenshot F` (the first frame
// drawn and saved), `tessaro --headless --frames 1` (nothing drawn), `tessaro --version`,
// bench-empty-program and bench-core-program (linked only to the core libraries).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "bench/support/BenchEngine.h"
#include "bench/support/Process.h"
#include "bench/support/Solutions.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "scenes/GameScenes.h"

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using nlohmann::json;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void StartToFirstFrameInProgram(benchmark::State& state) {
    const bool home = state.range(0) != 0;
    BenchDir dir("start");
    for (auto _ : state) {
        fs::remove_all(dir.path / "data");
        auto t0 = Clock::now();
        {
            auto o = quietOptions(dir.path / "data");
            Engine e(o);
            if (home) {
                tessaro::app::ScriptDriver driver(e);
                tessaro::app::setUpGame(e, driver, {});
                e.setRendering(true);
                e.loadSceneNow("HomeScene");
                e.frame();
            } else {
                e.scenes().add("Clear", 0, [](Engine& en) {
                    auto& cam = en.createObject("Main Camera");
                    cam.setTag("MainCamera");
                    cam.addComponent<Camera>();
                });
                e.require<Renderer>();  // nothing in the scene asks for the module that draws
                e.setRendering(true);
                e.loadSceneNow("Clear");
                e.frame();
            }
            state.SetIterationTime(since(t0));
        }
    }
}
BENCHMARK(StartToFirstFrameInProgram)
    ->ArgName("home")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// A whole process, wall time from the launch to its end.
void StartProcess(benchmark::State& state, const std::string& exe, std::vector<std::string> args) {
    BenchDir dir("start-process");
    const std::string data = (dir.path / "data").string();
    for (auto& a : args) {
        if (a == "DATA") a = data;
        if (a == "SHOT") a = (dir.path / "home.png").string();
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        auto r = bench_support::runProcess(exe, args);
        if (r.exitCode != 0) {
            state.SkipWithError((exe + " exited with " + std::to_string(r.exitCode)).c_str());
            return;
        }
    }
    // Once more, untimed, for its peak resident memory.
    fs::remove_all(data);
    auto r = bench_support::runPeakMemory(exe, args, (dir.path / "peak").string());
    state.counters["peak_rss_mib"] = static_cast<double>(r.peakKiB) / 1024.0;
}

const std::string kEmpty = std::string(TESSARO_BINARY_DIR) + "/bench/bench-empty-program";

BENCHMARK_CAPTURE(StartProcess, home_frame_saved, bench_support::gameExecutable(),
                  {"--headless", "--data-dir", "DATA", "--frames", "1", "--screenshot", "SHOT"})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartProcess, home_frame_undrawn, bench_support::gameExecutable(),
                  {"--headless", "--data-dir", "DATA", "--frames", "1"})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartProcess, version, bench_support::gameExecutable(), {"--version"})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartProcess, empty_program, kEmpty, {})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartProcess, core_program, std::string(TESSARO_BINARY_DIR) + "/bench/bench-core-program",
                  {})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

/// Levels 1 to 10 played through their solutions in one `--script` run: the peak resident memory,
/// and how many of the ten were completed (a record stored with stars). Headless, or (window:1) in a
/// 540x960 window on a virtual X display of its own (scripts/with-xvfb), which draws every frame
/// in software and shows it.
void PeakMemoryTenLevels(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    BenchDir dir(window ? "memory-window" : "memory");
    std::string error;
    auto solutions = bench_support::shippedSolutions(error);
    if (!solutions) {
        state.SkipWithError(error.c_str());
        return;
    }
    json script = json::array();
    for (int level = 1; level <= 10; ++level) {
        auto it = solutions->find(level);
        if (it == solutions->end() || it->second.shots.empty()) {
            state.SkipWithError(("level " + std::to_string(level) + " has no solution").c_str());
            return;
        }
        for (auto& step : tessaro::levels::ReplayScript(level, it->second.shots, it->second.waits))
            script.push_back(step);
    }
    const fs::path file = dir.path / "ten-levels.json";
    std::ofstream(file) << script.dump();
    const fs::path out = dir.path / "state.json";
    long peak = 0;
    int completed = 0;
    for (auto _ : state) {
        fs::remove_all(dir.path / "data");
        bench_support::ProcessResult r;
        if (window) {
            // The display's server runs beside the game, outside what the launcher measures.
            const std::string peakFile = (dir.path / "peak").string();
            r = bench_support::runProcess(
                std::string(TESSARO_SOURCE_DIR) + "/scripts/with-xvfb",
                {"/usr/bin/env", "SDL_AUDIODRIVER=dummy",
                 std::string(TESSARO_BINARY_DIR) + "/bench/bench-peak-memory", peakFile,
                 bench_support::gameExecutable(), "--data-dir", (dir.path / "data").string(), "--size",
                 "540x960", "--script", file.string()},
                out.string());
            if (std::FILE* f = std::fopen(peakFile.c_str(), "r")) {
                if (std::fscanf(f, "%ld", &r.peakKiB) != 1) r.peakKiB = 0;
                std::fclose(f);
            }
        } else {
            r = bench_support::runPeakMemory(
                bench_support::gameExecutable(),
                {"--headless", "--data-dir", (dir.path / "data").string(), "--script", file.string()},
                (dir.path / "peak").string(), out.string());
        }
        if (r.exitCode != 0) {
            state.SkipWithError(("the ten-level script exited with " + std::to_string(r.exitCode)).c_str());
            return;
        }
        peak = std::max(peak, r.peakKiB);
        std::string text;
        engine::readFile(out, text);
        json printed = json::parse(text, nullptr, false);
        completed = 0;
        for (int level = 1; level <= 10 && printed.is_object(); ++level) {
            const json prefs = printed.value("prefs", json::object());
            const std::string key = "Level" + std::to_string(level);
            if (!prefs.contains(key) || !prefs[key].is_string()) continue;
            json record = json::parse(prefs[key].get<std::string>(), nullptr, false);
            if (record.is_object() && record.value("stars", 0) > 0) ++completed;
        }
    }
    if (completed != 10) state.SkipWithError(("levels completed: " + std::to_string(completed)).c_str());
    state.counters["peak_rss_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["levels_completed"] = completed;
}
BENCHMARK(PeakMemoryTenLevels)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
