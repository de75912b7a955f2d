#pragma once
// Runs one of the project's programs (no shell) and collects its exit code and everything it prints.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int code = -1;    // exit code, -1 when it did not exit normally
    std::string out;  // standard output and standard error, interleaved
};

/// What becomes of the program's standard error.
enum class Stderr {
    Merged,   // interleaved with standard output in `out`
    Dropped,  // sent to /dev/null, so that `out` is standard output alone (a printed state)
    ToFile,   // written to `stderrFile`, `out` standard output alone (a log to look through)
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      Stderr stderrGoes = Stderr::Merged, const std::filesystem::path& stderrFile = {});

}  // namespace testing_support
