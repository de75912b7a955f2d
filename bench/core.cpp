// Engine core figures: scene load, routine resumption, the update loop, stored-settings saves (a
// small store, many keys beside the old order-keeping build of the document, and a run that
// changes nothing).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"

using namespace engine;
namespace fs = std::filesystem;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

class Empty : public ComponentOf<Empty> {
  public:
    void update() override {}
};

void SceneLoad500Objects(benchmark::State& state) {
    BenchDir dir("core");
    Engine e(quietOptions(dir.path));
    auto build = [](Engine& en) {
        for (int i = 0; i < 50; ++i) {
            auto& parent = en.createObject("Group " + std::to_string(i));
            for (int j = 0; j < 9; ++j) en.createObject("Item", &parent).addComponent<Empty>();
            parent.addComponent<Empty>();
        }
    };
    e.scenes().add("A", 0, build);
    e.scenes().add("B", 1, build);
    bool flip = false;
    for (auto _ : state) {
        e.loadSceneNow(flip ? "A" : "B");
        flip = !flip;
        benchmark::DoNotOptimize(e.allObjects().size());
    }
}
BENCHMARK(SceneLoad500Objects)->Unit(benchmark::kMicrosecond);

void Resume10000Routines(benchmark::State& state) {
    BenchDir dir("core");
    Engine e(quietOptions(dir.path));
    auto& owner = e.createObject("Owner").addComponent<Empty>();
    long long counter = 0;
    auto loop = [](long long& c) -> Routine {
        for (;;) {
            ++c;
            co_await NextFrame{};
        }
    };
    for (int i = 0; i < 10000; ++i) owner.startRoutine(loop(counter));
    for (auto _ : state) e.frame();
    state.counters["resumes/frame"] =
        static_cast<double>(counter) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(Resume10000Routines)->Unit(benchmark::kMicrosecond);

void Frame1000EmptyUpdates(benchmark::State& state) {
    BenchDir dir("core");
    Engine e(quietOptions(dir.path));
    for (int i = 0; i < 1000; ++i) e.createObject("O").addComponent<Empty>();
    e.frame();
    for (auto _ : state) e.frame();
}
BENCHMARK(Frame1000EmptyUpdates)->Unit(benchmark::kMicrosecond);

void PrefsSave200Keys(benchmark::State& state) {
    BenchDir dir("core");
    Engine e(quietOptions(dir.path));
    for (int i = 0; i < 200; ++i)
        e.prefs().setString("Level" + std::to_string(i), R"({"levelNo":1,"stars":3,"TotalCoins":0})");
    int n = 0;
    for (auto _ : state) {
        e.prefs().setInt("Coins", ++n);  // a save writes only what changed
        benchmark::DoNotOptimize(e.prefs().save());
    }
}
BENCHMARK(PrefsSave200Keys)->Unit(benchmark::kMicrosecond);

// A save of a store with many keys (the file written each time), linear in the key count.
void PrefsSaveManyKeys(benchmark::State& state) {
    BenchDir dir("core");
    Engine e(quietOptions(dir.path));
    for (int i = 0; i < state.range(0); ++i) e.prefs().setInt("Key" + std::to_string(i), i);
    int n = 0;
    for (auto _ : state) {
        e.prefs().setInt("Coins", ++n);
        benchmark::DoNotOptimize(e.prefs().save());
    }
}
BENCHMARK(PrefsSaveManyKeys)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// How a save built its document before: an order-keeping object that searches its keys on every
// insert, then the text (no file).
void OrderedDocumentOfManyKeys(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("Key" + std::to_string(i));
    std::sort(keys.begin(), keys.end());
    for (auto _ : state) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        for (auto& k : keys) doc[k] = 1;
        benchmark::DoNotOptimize(doc.dump());
    }
}
// Seconds each: one run, whatever repetitions the others get.
BENCHMARK(OrderedDocumentOfManyKeys)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// A stored-settings start and end of a run that changes nothing: load, the loader's store of the
// same level, the save at exit. Nothing is written.
void PrefsUnchangedRun(benchmark::State& state) {
    BenchDir dir("core");
    {
        Engine first(quietOptions(dir.path));
        first.prefs().setInt("LastLevel", 3);
        first.prefs().save();
    }
    Log log;
    log.setEcho(false);
    int writes = 0;
    for (auto _ : state) {
        Prefs p(log, dir.path / "prefs.json");
        p.load();
        p.setInt("LastLevel", 3);
        p.save();
        p.save();
        writes += p.writeCount();
    }
    state.counters["writes"] = writes;
}
BENCHMARK(PrefsUnchangedRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
