#pragma once
// Runs one of the project's programs (no shell) and collects its exit code and everything it prints.

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int code = -1;    // exit code, -1 when it did not exit normally
    std::string out;  // standard output and standard error, interleaved
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace testing_support
