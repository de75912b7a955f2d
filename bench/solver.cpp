// The level solver's throughput: whole shots played per second on one core, through the solver's
// own pool of plays with one worker, as `tessaro-levels solve --workers 1` plays them: on the
// level's fast board (fast:1), and through the full game, each play a game forked from the level's
// opened board with the drag through the driver (fast:0, `--full-game`). Each shot runs until a
// pot, rest or the end of the turn. The plays fan out around the level's solution: 240 drags over
// +-12 degrees and 70 to 100 % of its length, most of them missing. The fast board plays them four
// times over (960 shots, as many as the solver's coarse grid of a level) and the full game once;
// each figure includes opening the level once, as the solver does per level. Shots per second are
// over the wall clock; shots per CPU second over the CPU time of the pool and its workers, the
// figure per core that a loaded machine does not blur. SolverTimedShotsOneWorker plays the same fan
// on a level with moving bars at once and with each shot after a wait of its own, as the timed
// search plays them (the wait's frames are part of each shot's cost), each wait played from the load
// (kept:0) and from the board kept for it (kept:1, the solver's way), side by side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "bench/support/Solutions.h"
#include "tools/levels/TrialPool.h"

namespace {

// Seconds of CPU used so far by this process and by its children that have been waited for (the
// pool's workers and the games they fork).
double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// The drags fanned out around the level's solution; with `timed`, each leaves at its own start
// time, every quarter second from half a second to six and a half (the timed solver's grid over a
// bar cycle), so that a shot also plays the frames of its wait.
void SolverShots(benchmark::State& state, int level, bool fast, bool timed, bool kept = true) {
    std::string error;
    auto solutions = bench_support::shippedSolutions(error);
    if (!solutions || !solutions->count(level) || solutions->at(level).shots.empty()) {
        state.SkipWithError(("no solution of level " + std::to_string(level)).c_str());
        return;
    }
    const tessaro::levels::Drag best = solutions->at(level).shots.front();
    std::vector<tessaro::levels::Play> plays;
    const engine::Vec2 d = best.to - best.from;
    for (int i = 0; i < 240; ++i) {
        const float turn = (static_cast<float>(i % 24) - 11.5f) * (12.0f / 11.5f) * engine::kDeg2Rad;
        const float length = 0.7f + (0.3f / 9.0f) * static_cast<float>(i / 24);
        const float c = std::cos(turn), s = std::sin(turn);
        tessaro::levels::Drag drag = best;
        drag.to = best.from + engine::Vec2{c * d.x - s * d.y, s * d.x + c * d.y} * length;
        plays.push_back({level, {drag}, timed ? 30 + 15 * (i % 25) : 0});
    }
    tessaro::levels::TrialPool pool(1, std::filesystem::path(TESSARO_SOURCE_DIR) / "assets");
    pool.setFast(fast);
    pool.setKeepBoards(kept);
    long long shots = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        const long long before = pool.shotsPlayed();
        for (int batch = 0; batch < (fast ? 4 : 1); ++batch) {
            auto results = pool.run(plays);
            for (auto& r : results)
                if (r.outcome == tessaro::levels::Outcome::Failed) {
                    state.SkipWithError(("a play failed: " + r.error).c_str());
                    return;
                }
        }
        shots += pool.shotsPlayed() - before;
        cpu += cpuSeconds() - cpuBefore;
    }
    state.SetItemsProcessed(shots);
    state.counters["shots_per_second"] =
        benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kIsRate);
    // Per core: the shots over the CPU time they took, the loaded machine's waits left out.
    state.counters["shots_per_cpu_second"] = cpu > 0 ? static_cast<double>(shots) / cpu : 0;
}
void SolverShotsOneWorker(benchmark::State& state) {
    SolverShots(state, static_cast<int>(state.range(0)), state.range(1) != 0, false);
}
BENCHMARK(SolverShotsOneWorker)
    ->ArgNames({"level", "fast"})
    ->ArgsProduct({{1, 30}, {0, 1}})
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The timed solver's shots on a level with moving bars, at once (timed:0) and after waits (timed:1),
// each from the load (kept:0) or from the boards kept before the release (kept:1).
void SolverTimedShotsOneWorker(benchmark::State& state) {
    SolverShots(state, static_cast<int>(state.range(0)), true, state.range(1) != 0, state.range(2) != 0);
}
BENCHMARK(SolverTimedShotsOneWorker)
    ->ArgNames({"level", "timed", "kept"})
    ->ArgsProduct({{9}, {0, 1}, {0, 1}})
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
