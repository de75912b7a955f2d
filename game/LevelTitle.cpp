#include "game/LevelTitle.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/TextCatalogue.h"
#include "progress/LevelSelector.h"

namespace tessaro {

void LevelTitle::start() {
    // "Level" in the player's language, then the number.
    std::string text = engine().require<engine::TextCatalogue>().translate("Level") + " " +
                       std::to_string(LevelSelector::SELECTED_LEVEL);
    for (auto* label : gameObject().getComponents<engine::Label>()) label->setText(text);
}

}  // namespace tessaro
