// The play scene: one rendered headless frame of the board with its game and screens, on shipped
// levels, with the board at rest and with a shot under way (the striker, its trail and bursts
// moving).
#include <benchmark/benchmark.h>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "scenes/GameScenes.h"

using namespace engine;
using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

void PlaySceneFrame(benchmark::State& state) {
    BenchDir dir("play");
    Engine e(quietOptions(dir.path));
    tessaro::RegisterGameScenes(e);
    e.exposed().set("SELECTED_LEVEL", static_cast<int>(state.range(0)));
    e.loadSceneNow("PlayScene");
    e.setRendering(true);
    e.runFrames(3);  // textures uploaded, labels rendered once
    bool shooting = state.range(1) != 0;
    int frame = 0;
    for (auto _ : state) {
        if (shooting && frame++ % 150 == 0) {
            // A fresh full push every 2.5 s keeps the board moving.
            state.PauseTiming();
            if (GameObject* s = e.findWithTag("Striker"))
                if (auto* body = s->getComponent<Rigidbody2D>()) body->addForce({-1700, 2100});
            state.ResumeTiming();
        }
        e.frame();
    }
    state.counters["draw_calls"] = static_cast<double>(e.require<Renderer>().lastDrawCalls());
}
BENCHMARK(PlaySceneFrame)
    ->ArgNames({"level", "shot"})
    ->Args({1, 0})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
