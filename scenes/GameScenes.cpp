#include "scenes/GameScenes.h"

#include <cstdint>
#include <string>

#include "game/JsonSet_.h"
#include "progress/AudioHandler.h"
#include "progress/HomeScreenHandler.h"
#include "progress/LevelSelector.h"
#include "progress/SceneSwitch.h"
#include "scenes/CarouselStoreScene.h"
#include "scenes/EffectTemplates.h"
#include "scenes/HomeScene.h"
#include "scenes/LevelScene.h"
#include "scenes/PlayScene.h"
#include "scenes/PluginSampleScene.h"
#include "scenes/ShopScene.h"

namespace tessaro {

void RegisterGameScenes(engine::Engine& engine) {
    RegisterEffectTemplates(engine);
    engine.scenes().add("HomeScene", 0, BuildHomeScene);
    engine.scenes().add("LevelScene", 1, BuildLevelScene);
    engine.scenes().add("PlayScene", 2, BuildPlayScene);
    engine.scenes().add("ShopScene", 3, BuildShopScene);
    engine.scenes().add("CarouselStoreScene", 4, BuildCarouselStoreScene);
    RegisterPluginSampleScene(engine);
    RegisterInspectedValues(engine);
}

void RegisterInspectedValues(engine::Engine& engine) {
    auto& in = engine.exposed();
    in.add(
        "SELECTED_LEVEL", [] { return nlohmann::json(LevelSelector::SELECTED_LEVEL); },
        [](const nlohmann::json& v, std::string& why) {
            if (!v.is_number_integer()) {
                why = "a level is a whole number, not " + v.dump();
                return false;
            }
            // Compared in 64 bits, so that a number past the 32-bit range is refused, not wrapped.
            const auto count = static_cast<std::uint64_t>(LevelSelector::numberOfLevels);
            const bool inRange =
                v.is_number_unsigned()
                    ? v.get<std::uint64_t>() >= 1 && v.get<std::uint64_t>() <= count
                    : v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= LevelSelector::numberOfLevels;
            if (!inRange) {
                why = "there is no level " + v.dump() + "; the levels are 1 to " +
                      std::to_string(LevelSelector::numberOfLevels);
                return false;
            }
            LevelSelector::SELECTED_LEVEL = v.get<std::int32_t>();
            return true;
        });
    in.add("numberOfLevels", [] { return nlohmann::json(LevelSelector::numberOfLevels); });
    in.add("Enabled", [] { return nlohmann::json(SceneSwitch::Enabled()); });
    in.add("_CameraSize", [] { return nlohmann::json(JsonSet_::_CameraSize); });
    in.add("loc", [] { return nlohmann::json(LevelSelector::loc); });
    in.add("LevelLastPage", [] { return nlohmann::json(AudioHandler::LevelLastPage()); });
    in.add("FirstTime", [] { return nlohmann::json(HomeScreenHandler::FirstTime); });
    in.add("canShowAd", [] { return nlohmann::json(SceneSwitch::AdCounter()); });
}

}  // namespace tessaro
