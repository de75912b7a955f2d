#pragma once
// The shipped solutions file, read once, and a headless run of the real executable on a script.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/levels/SolutionsFile.h"

namespace testing_support {

/// assets/Resources/Json/solutions.json of the source tree; empty when it cannot be read.
const tessaro::levels::SolutionsFile::Levels& shippedSolutions();

struct GameScriptRun {
    int code = -1;         // exit code, -1 when it did not exit normally
    std::string out;       // standard output: the printed state
    nlohmann::json state;  // that state parsed (discarded when it is no JSON)
    std::string errors;    // standard error: the log
};

/// Runs `tessaro --headless --script` on the steps, in a fresh data folder under `folder`, with the
/// settings when they are an object (passed as --settings).
GameScriptRun runGameScript(const nlohmann::json& steps, const std::filesystem::path& folder,
                            const nlohmann::json& settings = nullptr);

}  // namespace testing_support
