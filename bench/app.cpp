// The executable as a user runs it: a headless run of 600 frames of a board that saves a screenshot
// at the end (`tessaro --headless --level 26 --frames 600 --screenshot FILE`), wall time per run.
// TESSARO_EXE names another build's executable to measure (a before/after comparison); by default
// the one built beside this benchmark.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchEngine.h"

extern char** environ;

namespace {

std::string executable() {
    if (const char* e = std::getenv("TESSARO_EXE"); e && *e) return e;
    return std::string(TESSARO_BINARY_DIR) + "/app/tessaro";
}

/// Runs the executable with these arguments, its output thrown away; the exit code, or -1.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string exe = executable();
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void HeadlessScreenshotAfter600Frames(benchmark::State& state) {
    bench_support::BenchDir dir("app");
    const std::string shot = (dir.path / "shot.png").string();
    for (auto _ : state) {
        int code = run({"--headless", "--data-dir", dir.path.string(), "--level", "26", "--frames", "600",
                        "--screenshot", shot});
        if (code != 0) {
            state.SkipWithError(("tessaro exited with " + std::to_string(code)).c_str());
            return;
        }
    }
    std::error_code ec;
    state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(shot, ec));
}
BENCHMARK(HeadlessScreenshotAfter600Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
