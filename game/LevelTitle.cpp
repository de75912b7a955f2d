#include "game/LevelTitle.h"

#include <string>

#include "progress/LevelSelector.h"

namespace tessaro {

void LevelTitle::start() {
    std::string text = "Level " + std::to_string(LevelSelector::SELECTED_LEVEL);
    for (auto* label : gameObject().getComponents<engine::Label>()) label->setText(text);
}

}  // namespace tessaro
