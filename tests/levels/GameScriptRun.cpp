#include "levels/GameScriptRun.h"

#include "engine/core/AtomicFile.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace testing_support {

const tessaro::levels::SolutionsFile::Levels& shippedSolutions() {
    static const tessaro::levels::SolutionsFile::Levels levels = [] {
        std::string text, error;
        const fs::path file = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/solutions.json";
        if (!engine::readFile(file, text)) return tessaro::levels::SolutionsFile::Levels{};
        auto parsed = tessaro::levels::SolutionsFile::Parse(text, error);
        return parsed ? *parsed : tessaro::levels::SolutionsFile::Levels{};
    }();
    return levels;
}

GameScriptRun runGameScript(const json& steps, const fs::path& folder, const json& settings) {
    GameScriptRun r;
    std::error_code ec;
    fs::create_directories(folder / "data", ec);
    const fs::path script = folder / "script.json";
    if (!engine::writeFileAtomically(script, steps.dump())) return r;
    std::vector<std::string> args = {"--headless", "--data-dir", (folder / "data").string(), "--script",
                                     script.string()};
    if (settings.is_object()) {
        const fs::path file = folder / "settings.json";
        if (!engine::writeFileAtomically(file, settings.dump())) return r;
        args.insert(args.end(), {"--settings", file.string()});
    }
    const fs::path errors = folder / "stderr.txt";
    ProgramRun run = runProgram(TESSARO_BINARY_DIR "/app/tessaro", args, Stderr::ToFile, errors);
    r.code = run.code;
    r.out = std::move(run.out);
    r.state = json::parse(r.out, nullptr, false);
    engine::readFile(errors, r.errors);
    return r;
}

}  // namespace testing_support
