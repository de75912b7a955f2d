#include "scenes/MenuAutomation.h"

#include <cstdlib>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "progress/LevelSelector.h"

namespace tessaro {

namespace {

nlohmann::json levelGrid(engine::Engine& engine) {
    nlohmann::json icons = nlohmann::json::array();
    for (LevelSelector* selector : engine.findObjectsOfType<LevelSelector>()) {
        engine::GameObject* page = selector->levelHolder.get();
        if (!page) continue;
        for (size_t i = 0; i < page->childCount(); ++i) {
            engine::GameObject& icon = page->child(i);
            const std::string& name = icon.name();
            if (name.rfind("Level ", 0) != 0) continue;
            auto* button = icon.getComponent<engine::Button>();
            int stars = 0;
            if (engine::GameObject* status = icon.findChild("LockStatus");
                status && status->childCount() > 0) {
                engine::GameObject& row = status->child(0);
                for (size_t s = 0; s < row.childCount(); ++s)
                    if (auto* image = row.child(s).getComponent<engine::Image>();
                        image && selector->FilledsStar && image->sprite() == selector->FilledsStar)
                        ++stars;
            }
            icons.push_back({{"level", std::atoi(name.c_str() + 6)},
                             {"open", button && button->interactable()},
                             {"stars", stars}});
        }
    }
    return icons;
}

}  // namespace

void AddMenuAutomation(engine::Engine& engine, engine::Automation& driver) {
    driver.addStatePart("levelGrid", [&engine] { return levelGrid(engine); });
}

}  // namespace tessaro
