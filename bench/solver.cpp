// The level solver's throughput: whole shots played per second on one core, through the solver's
// own pool of plays with one worker (each play a game forked from the level's opened board, the
// drag through the driver, the shot run until a pot, rest or the end of the turn), as
// `tessaro-levels solve --workers 1` plays them. The plays fan out around the level's solution:
// 24 drags over +-12 degrees and 70 to 100 % of its length, most of them missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "bench/support/Solutions.h"
#include "tools/levels/TrialPool.h"

namespace {

void SolverShotsOneWorker(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::string error;
    auto solutions = bench_support::shippedSolutions(error);
    if (!solutions || !solutions->count(level) || solutions->at(level).shots.empty()) {
        state.SkipWithError(("no solution of level " + std::to_string(level)).c_str());
        return;
    }
    const tessaro::levels::Drag best = solutions->at(level).shots.front();
    std::vector<tessaro::levels::Play> plays;
    const engine::Vec2 d = best.to - best.from;
    for (int i = 0; i < 24; ++i) {
        const float turn = (static_cast<float>(i % 8) - 3.5f) * (12.0f / 3.5f) * engine::kDeg2Rad;
        const float length = 0.7f + 0.15f * static_cast<float>(i / 8);
        const float c = std::cos(turn), s = std::sin(turn);
        tessaro::levels::Drag drag = best;
        drag.to = best.from + engine::Vec2{c * d.x - s * d.y, s * d.x + c * d.y} * length;
        plays.push_back({level, {drag}});
    }
    tessaro::levels::TrialPool pool(1, std::filesystem::path(TESSARO_SOURCE_DIR) / "assets");
    long long shots = 0;
    for (auto _ : state) {
        const long long before = pool.shotsPlayed();
        auto results = pool.run(plays);
        for (auto& r : results)
            if (r.outcome == tessaro::levels::Outcome::Failed) {
                state.SkipWithError(("a play failed: " + r.error).c_str());
                return;
            }
        shots += pool.shotsPlayed() - before;
    }
    state.SetItemsProcessed(shots);
    state.counters["shots_per_second"] =
        benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kIsRate);
}
BENCHMARK(SolverShotsOneWorker)->Arg(1)->Arg(30)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
