// Engine core figures: scene load, routine resumption, the update loop, a stored-settings save.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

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
    for (auto _ : state) benchmark::DoNotOptimize(e.prefs().save());
}
BENCHMARK(PrefsSave200Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
