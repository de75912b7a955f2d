#include "progress/LevelInfo.h"

#include "engine/core/Engine.h"

namespace tessaro {

std::string LevelInfo::Key(int levelNo) {
    return "Level" + std::to_string(levelNo);
}

void LevelInfo::SaveLevelInfo(engine::Engine& engine, const Level& level) {
    engine.prefs().setString(Key(level.levelNo), level.ToJson());
    engine.prefs().save();
}

std::optional<Level> LevelInfo::GetLevelInfo(engine::Engine& engine, int levelNo) {
    std::string key = Key(levelNo);
    if (!engine.prefs().hasKey(key)) return std::nullopt;
    std::string text = engine.prefs().getString(key);
    if (auto level = Level::FromJson(text)) return level;
    engine.log().error("Level record " + key + " is not a JSON object (\"" + text +
                       "\"); reading it as level " + std::to_string(levelNo) + " with 0 stars");
    return Level{levelNo, 0, 0};
}

std::vector<Level> LevelInfo::GetAllLevelInfo(engine::Engine& engine) {
    std::vector<Level> out;
    for (int n = 1; engine.prefs().hasKey(Key(n)); ++n) out.push_back(*GetLevelInfo(engine, n));
    return out;
}

}  // namespace tessaro
