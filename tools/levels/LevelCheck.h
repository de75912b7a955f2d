#pragma once
// The level checker: reads every level of the level file and reports what it holds and every
// problem: a missing level or part, an unknown sprite name, damaged numbers, pieces outside the
// walls, a striker or coin overlapping a wall.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "game/LevelFile.h"

namespace tessaro::levels {

struct CheckOptions {
    std::vector<std::string> tileNames;  // the sprite names a tile entry may use
    float strikerRadius = 0;
    float coinRadius = 0;
    float pocketRadius = 0;  // the hole's drawn radius: a bar over it blocks the way in
    float obstacleLength = 0, obstacleThickness = 0;
    int numberOfLevels = 0;
    /// The defaults of the play scene.
    static CheckOptions Game();
};

struct LevelSummary {
    std::string key;
    bool present = false;
    size_t tileMaps = 0, tiles = 0;
    size_t obstacles[2] = {0, 0};
    float cameraSize = 0;
    std::vector<std::string> problems;
};

/// Problems of the board's layout: sprite names that name no tile, pieces that the walls do not
/// enclose, a striker or coin overlapping a wall.
std::vector<std::string> LayoutProblems(const LevelData& level, const CheckOptions& options);

/// Moving obstacles that can reach the striker, the coin or the pocket's mouth before the first
/// shot: each bar's box swept along its own x axis over its whole back-and-forth path (from the wall
/// it turns at on one side to the wall on the other) against the pieces' circles. Other bars are
/// not counted as stops, so the path is never shorter than the bar's real one.
std::vector<std::string> BarProblems(const LevelData& level, const CheckOptions& options);

/// Reads and checks the root member `key`.
LevelSummary CheckLevel(const LevelJson& root, const std::string& key, const CheckOptions& options);

/// Checks the text of a level file and writes the report. Returns 1 when any level from 1 to
/// numberOfLevels has a problem (or the text is no level file), else 0.
int CheckFile(std::string_view text, const CheckOptions& options, std::ostream& out);

}  // namespace tessaro::levels
