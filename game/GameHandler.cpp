#include "game/GameHandler.h"

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "progress/CoinsHandler.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

void GameHandler::start() {
    CoinsHandler::UpdateScreen(engine());
    std::string skin = engine().prefs().getString(PrefsHandler::SELECTED_STRIKER);
    std::string trail = engine().prefs().getString(PrefsHandler::SELECTED_TRAIL);
    engine().log().info("Selected Striker = " + skin + "\nSelected Trail = " + trail);
    engine::GameObject* s = striker.get();
    auto* sprite = s ? s->getComponent<engine::SpriteRenderer>() : nullptr;
    auto* trailRenderer = s ? s->getComponent<engine::TrailRenderer>() : nullptr;
    for (auto& candidate : strikers)
        if (candidate && sprite && candidate->name == skin) sprite->setSprite(candidate);
    for (auto& candidate : trails)
        if (candidate && trailRenderer && candidate->name == trail) trailRenderer->setMaterial(candidate);
}

}  // namespace tessaro
