// The executable as a user runs it: a headless run of a board that saves a screenshot at the end
// (`tessaro --headless --level 26 --frames N --screenshot FILE`), wall time per run, 600 frames
// beside a single one: only the saved frame is drawn, so the two differ by the frames' updates.
// TESSARO_EXE names another build's executable to measure (a before/after comparison); by default
// the one built beside this benchmark.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/BenchEngine.h"
#include "bench/support/Process.h"

namespace {

void HeadlessScreenshotAfterFrames(benchmark::State& state) {
    bench_support::BenchDir dir("app");
    const std::string shot = (dir.path / "shot.png").string();
    const std::string frames = std::to_string(state.range(0));
    for (auto _ : state) {
        auto r = bench_support::runProcess(bench_support::gameExecutable(),
                                           {"--headless", "--data-dir", dir.path.string(), "--level", "26",
                                            "--frames", frames, "--screenshot", shot});
        if (r.exitCode != 0) {
            state.SkipWithError(("tessaro exited with " + std::to_string(r.exitCode)).c_str());
            return;
        }
    }
    std::error_code ec;
    state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(shot, ec));
}
BENCHMARK(HeadlessScreenshotAfterFrames)
    ->ArgName("frames")
    ->Arg(600)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
