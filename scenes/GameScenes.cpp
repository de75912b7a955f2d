#include "scenes/GameScenes.h"

#include <cstdint>
#include <limits>

#include "game/JsonSet_.h"
#include "progress/LevelSelector.h"
#include "progress/SceneSwitch.h"
#include "scenes/PlayScene.h"
#include "scenes/PluginSampleScene.h"

namespace tessaro {

void RegisterGameScenes(engine::Engine& engine) {
    engine.scenes().add("PlayScene", 2, BuildPlayScene);
    RegisterPluginSampleScene(engine);
    RegisterInspectedValues(engine);
}

void RegisterInspectedValues(engine::Engine& engine) {
    auto& in = engine.exposed();
    in.add(
        "SELECTED_LEVEL", [] { return nlohmann::json(LevelSelector::SELECTED_LEVEL); },
        [](const nlohmann::json& v) {
            if (!v.is_number_integer()) return false;
            if (v.is_number_unsigned()) {
                if (v.get<std::uint64_t>() >
                    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                    return false;
            } else {
                auto n = v.get<std::int64_t>();
                if (n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::int32_t>::max())
                    return false;
            }
            LevelSelector::SELECTED_LEVEL = v.get<std::int32_t>();
            return true;
        });
    in.add("numberOfLevels", [] { return nlohmann::json(LevelSelector::numberOfLevels); });
    in.add("Enabled", [] { return nlohmann::json(SceneSwitch::Enabled()); });
    in.add("_CameraSize", [] { return nlohmann::json(JsonSet_::_CameraSize); });
}

}  // namespace tessaro
