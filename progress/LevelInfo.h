#pragma once
// LevelInfo: reads and writes the per-level records in the stored settings.

#include <optional>
#include <string>
#include <vector>

#include "progress/Level.h"

namespace engine {
class Engine;
}

namespace tessaro {

class LevelInfo {
  public:
    LevelInfo() = delete;

    /// The stored key of a level's record: "Level" followed by the number (Level12).
    static std::string Key(int levelNo);
    /// Stores the record under the key of its own levelNo, replacing an earlier one, and saves.
    static void SaveLevelInfo(engine::Engine& engine, const Level& level);
    /// The stored record of the level, or nothing when there is none. A damaged record is logged
    /// and reads as that level with 0 stars.
    static std::optional<Level> GetLevelInfo(engine::Engine& engine, int levelNo);
    /// The unbroken run of records from level 1: entry i holds level i + 1.
    static std::vector<Level> GetAllLevelInfo(engine::Engine& engine);
};

}  // namespace tessaro
