#pragma once
// Mock-ups: whole screens composed from the rasterised pictures (play, completion, home, level
// grid), so that the set can be judged together at the game's resolution. Not shipped; written
// on request (artgen --mockups DIR).

#include <filesystem>

namespace artgen {

/// Writes mock-play.png, mock-complete.png, mock-home.png and mock-levels.png (1080x1920) into
/// `dir` from the PNGs under `sprites`. False, with a line on stderr, on failure.
bool writeMockups(const std::filesystem::path& sprites, const std::filesystem::path& work,
                  const std::filesystem::path& dir);

}  // namespace artgen
