/*
 * Loads the level solutions straight from the source tree and hands their text to the level tools'
 * parser; a file that can't be read gives nullopt and puts its path into `error`.
 */
#pragma once
// The shipped levels' solutions (assets/Resources/Json/solutions.json), as the solver wrote them.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/AtomicFile.h"
#include "tools/levels/SolutionsFile.h"

namespace bench_support {

inline std::optional<tessaro::levels::SolutionsFile::Levels> shippedSolutions(std::string& error) {
    std::string text;
    const auto file = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/solutions.json";
    if (!engine::readFile(file, text)) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return tessaro::levels::SolutionsFile::Parse(text, error);
}

}  // namespace bench_support
