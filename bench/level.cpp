// The level loader: one Load of a level from the game's 60-level file (text read, parse, checks,
// board built, colliders in the simulation), as a median per level, and the share of it spent
// reading and parsing the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "game/JsonSet_.h"
#include "game/LevelFile.h"
#include "progress/LevelSelector.h"
#include "scenes/GameScenes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void LoadLevelFrom60LevelFile(benchmark::State& state) {
    BenchDir dir("level");
    engine::EngineOptions o;
    o.dataDir = dir.path;
    o.assetsDir = fs::path(TESSARO_SOURCE_DIR) / "assets";
    o.logToStderr = false;
    o.logToFile = false;
    engine::Engine e(o);
    tessaro::RegisterGameScenes(e);
    e.scenes().add("LevelScene", 1, [](engine::Engine&) {});
    auto& physics = e.require<engine::Physics2D>();

    std::vector<double> loads, parses;
    int level = 0;
    for (auto _ : state) {
        // A fresh play scene whose loader waits to be told.
        e.loadSceneNow("PlayScene");
        auto* loader = e.findObjectOfType<tessaro::JsonSet_>();
        loader->loadOnStart = false;
        e.frame();
        level = level % tessaro::LevelSelector::numberOfLevels + 1;
        loader->sceneName_ = "Level" + std::to_string(level);

        auto t0 = Clock::now();
        bool built = loader->LoadLevel(false);
        physics.syncTransforms();
        auto t1 = Clock::now();
        if (!built) {
            state.SkipWithError("a level of the game's file did not load");
            break;
        }
        // The same file read and parse on their own, for the parse's share.
        auto p0 = Clock::now();
        auto text = e.loadTextResource("Json/save");
        std::string error;
        auto root = tessaro::LevelFile::ParseOnly(*text, loader->sceneName_, error);
        auto p1 = Clock::now();
        benchmark::DoNotOptimize(root);

        loads.push_back(seconds(t0, t1));
        parses.push_back(seconds(p0, p1));
        state.SetIterationTime(seconds(t0, t1));
    }
    double load = median(loads), parse = median(parses);
    state.counters["median_load_ms"] = load * 1e3;
    state.counters["median_read_parse_ms"] = parse * 1e3;
    state.counters["parse_share"] = load > 0 ? parse / load : 0;
}
BENCHMARK(LoadLevelFrom60LevelFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
