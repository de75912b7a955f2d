// The level loader: one Load of a level from the game's 60-level file (the entry found through the
// file's index, read and parsed, checks, board built, colliders in the simulation), as a median per
// level, beside reading and parsing that level's entry alone from a file of its own (the same
// iteration, level after level); the level file's part of Load against the entry alone; and the
// parse of large files, linear in their size, beside the library's own order-keeping parse.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "game/JsonSet_.h"
#include "game/LevelFile.h"
#include "game/LevelFileIndex.h"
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

const fs::path& shippedLevelFile() {
    static const fs::path file = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/save.json";
    return file;
}

/// Each level's entry of the game's file in a file of its own, as the writer put it there.
std::vector<fs::path> entriesAlone(const fs::path& dir) {
    std::string text, error;
    std::vector<fs::path> alone(tessaro::LevelSelector::numberOfLevels + 1);
    if (!engine::readFile(shippedLevelFile(), text)) return {};
    std::unordered_map<std::string, tessaro::LevelSpan> spans;
    tessaro::LevelFile::Index(text, spans, error);
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels; ++n) {
        auto it = spans.find("Level" + std::to_string(n));
        if (it == spans.end()) return {};
        alone[n] = dir / ("Level" + std::to_string(n) + ".json");
        std::ofstream(alone[n], std::ios::binary)
            << text.substr(it->second.valueOffset, it->second.valueEnd - it->second.valueOffset);
    }
    return alone;
}

/// Reads and parses one entry on its own (its file, the parse, the entry's checks).
bool readEntryAlone(const fs::path& file) {
    std::string text, error;
    if (!engine::readFile(file, text)) return false;
    auto entry = tessaro::LevelFile::ParseEntry(text, error);
    if (!entry) return false;
    auto data = tessaro::LevelFile::ReadEntry(*entry);
    benchmark::DoNotOptimize(data);
    return data.data.has_value();
}

void LoadLevelFrom60LevelFile(benchmark::State& state) {
    BenchDir dir("level");
    engine::Engine e(quietOptions(dir.path));
    tessaro::RegisterGameScenes(e);
    e.scenes().add("LevelScene", 1, [](engine::Engine&) {});
    auto& physics = e.require<engine::Physics2D>();
    const std::vector<fs::path> alone = entriesAlone(dir.path);
    if (alone.empty()) {
        state.SkipWithError("the level file has not every level");
        return;
    }

    std::vector<double> loads, entries, alones;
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
        // The level file's part on its own: the entry read through the index and checked.
        auto p0 = Clock::now();
        auto reading = e.require<tessaro::LevelFileIndex>().Read(shippedLevelFile(), loader->sceneName_);
        auto p1 = Clock::now();
        benchmark::DoNotOptimize(reading);
        // The entry alone: read from a file of its own and parsed.
        auto a0 = Clock::now();
        const bool aloneRead = readEntryAlone(alone[level]);
        auto a1 = Clock::now();
        if (!aloneRead) {
            state.SkipWithError("an entry alone did not read");
            break;
        }

        loads.push_back(seconds(t0, t1));
        entries.push_back(seconds(p0, p1));
        alones.push_back(seconds(a0, a1));
        state.SetIterationTime(seconds(t0, t1));
    }
    double load = median(loads), entry = median(entries), single = median(alones);
    state.counters["median_load_ms"] = load * 1e3;
    state.counters["median_level_file_ms"] = entry * 1e3;
    state.counters["median_entry_alone_ms"] = single * 1e3;
    state.counters["level_file_share"] = load > 0 ? entry / load : 0;
    state.counters["load_over_entry_alone"] = single > 0 ? load / single : 0;
}
BENCHMARK(LoadLevelFrom60LevelFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// Side by side, level after level: the entry as Load reads it (stat, the entry's bytes, parse,
// checks), the entry alone in a file of its own read and parsed the same way, and the whole file
// lexed for the entry as every load did before the index.
void LevelEntryThroughTheIndex(benchmark::State& state) {
    BenchDir dir("level-entry");
    engine::Engine e(quietOptions(dir.path));
    std::string text, error;
    if (!engine::readFile(shippedLevelFile(), text)) {
        state.SkipWithError("no level file");
        return;
    }
    std::unordered_map<std::string, tessaro::LevelSpan> spans;
    tessaro::LevelFile::Index(text, spans, error);
    std::vector<fs::path> alone(tessaro::LevelSelector::numberOfLevels + 1);
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels; ++n) {
        const auto& s = spans.at("Level" + std::to_string(n));
        alone[n] = dir.path / ("Level" + std::to_string(n) + ".json");
        std::ofstream(alone[n], std::ios::binary) << text.substr(s.valueOffset, s.valueEnd - s.valueOffset);
    }
    auto& index = e.require<tessaro::LevelFileIndex>();
    std::vector<double> indexed, single, whole;
    int level = 0;
    for (auto _ : state) {
        level = level % tessaro::LevelSelector::numberOfLevels + 1;
        const std::string key = "Level" + std::to_string(level);
        auto t0 = Clock::now();
        auto a = index.Read(shippedLevelFile(), key);
        auto t1 = Clock::now();
        std::string entryText;
        engine::readFile(alone[level], entryText);
        auto entry = tessaro::LevelFile::ParseEntry(entryText, error);
        auto b = tessaro::LevelFile::ReadEntry(*entry);
        auto t2 = Clock::now();
        std::string all;
        engine::readFile(shippedLevelFile(), all);
        auto root = tessaro::LevelFile::ParseOnly(all, key, error);
        auto c = tessaro::LevelFile::Read(*root, key);
        auto t3 = Clock::now();
        if (!a.data || !b.data || !c.data) {
            state.SkipWithError("a level did not read");
            break;
        }
        indexed.push_back(seconds(t0, t1));
        single.push_back(seconds(t1, t2));
        whole.push_back(seconds(t2, t3));
        state.SetIterationTime(seconds(t0, t1));
    }
    const double i = median(indexed), s = median(single), w = median(whole);
    state.counters["index_ms"] = i * 1e3;
    state.counters["entry_alone_ms"] = s * 1e3;
    state.counters["whole_file_ms"] = w * 1e3;
    state.counters["index_over_alone"] = s > 0 ? i / s : 0;
    state.counters["whole_reads"] = index.wholeReads();
}
BENCHMARK(LevelEntryThroughTheIndex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

// A level file whose one level has a tile map of N tiles, as the writer makes it.
std::string levelFileWithTiles(int tiles) {
    tessaro::LevelData d;
    d.tileMaps.resize(1);
    for (int i = 0; i < tiles; ++i) d.tileMaps[0].tiles.push_back({{i % 500, i / 500, 0}, "Tile_Stone"});
    d.cameraSize = 8;
    d.gridScale = {1, 1, 1};
    std::mt19937_64 random(1);
    tessaro::LevelJson root = tessaro::LevelJson::object();
    root["Level1"] = tessaro::LevelFile::WriteEntry(d, random);
    return tessaro::LevelFile::Compact(root);
}

void ParseLevelFileOfTiles(benchmark::State& state) {
    const std::string text = levelFileWithTiles(static_cast<int>(state.range(0)));
    std::string error;
    for (auto _ : state) {
        auto root = tessaro::LevelFile::Parse(text, error);
        if (!root) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(root);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ParseLevelFileOfTiles)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same texts through nlohmann's own order-keeping parse, which every load and check used
// before: each key insert searches the object's keys. Once each, it takes seconds.
void LibraryOrderedParseOfTiles(benchmark::State& state) {
    const std::string text = levelFileWithTiles(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::LevelJson::parse(text));
}
BENCHMARK(LibraryOrderedParseOfTiles)
    ->Arg(25000)
    ->Arg(50000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// A 50 MB level file: refused from its size before it is read.
void LoadFromA50MegabyteFile(benchmark::State& state) {
    BenchDir dir("level-big");
    const fs::path file = dir.path / "save.json";
    {
        std::ofstream out(file, std::ios::binary);
        out << R"({"Level1":")" << std::string(50u << 20, 'x') << R"("})";
    }
    engine::Engine e(quietOptions(dir.path));
    tessaro::LevelFileIndex index(e);
    for (auto _ : state) {
        auto r = index.Read(file, "Level1");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(LoadFromA50MegabyteFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
