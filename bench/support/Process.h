#pragma once
// Launching a program from a benchmark: its output to a file or thrown away, its exit code and, through
// bench-peak-memory, the peak resident memory the kernel counted for it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

struct ProcessResult {
    int exitCode = -1;  // -1: not started, or ended by a signal
    long peakKiB = 0;   // the largest resident set it had (runPeakMemory only)
};

/// Runs `exe` with `args`; stdout to `out` (or /dev/null), stderr thrown away.
inline ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                                const std::string& out = "/dev/null") {
    std::vector<std::string> copy = args;
    std::string program = exe;
    std::vector<char*> argv{program.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    ProcessResult r;
    if (rc != 0) return r;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

/// The same through bench-peak-memory, which counts the program's own peak resident memory (a
/// child of this large process would report this process's peak until it outgrew it).
inline ProcessResult runPeakMemory(const std::string& exe, const std::vector<std::string>& args,
                                   const std::string& peakFile, const std::string& out = "/dev/null") {
    std::vector<std::string> all{peakFile, exe};
    all.insert(all.end(), args.begin(), args.end());
    ProcessResult r = runProcess(std::string(TESSARO_BINARY_DIR) + "/bench/bench-peak-memory", all, out);
    if (std::FILE* f = std::fopen(peakFile.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &r.peakKiB) != 1) r.peakKiB = 0;
        std::fclose(f);
    }
    return r;
}

/// The game's executable: TESSARO_EXE (another build's, for a before/after comparison) or the one
/// built beside the benchmarks.
inline std::string gameExecutable() {
    if (const char* e = std::getenv("TESSARO_EXE"); e && *e) return e;
    return std::string(TESSARO_BINARY_DIR) + "/app/tessaro";
}

}  // namespace bench_support
