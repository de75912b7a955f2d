#pragma once
// GameHandler: dresses the striker when the play scene starts, with the skin and the trail the
// player chose in the shop (stored as "Selected_Striker" and "Selected_Trail"), matched by the
// sprite's and the material's name; with duplicate names the last one wins, and a name that matches
// nothing leaves the striker as the scene made it. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace tessaro {

class GameHandler : public engine::ComponentOf<GameHandler> {
  public:
    /// The striker, with a sprite renderer and a trail renderer.
    engine::Ref<engine::GameObject> striker;
    /// Every striker skin, known by its sprite's name.
    std::vector<std::shared_ptr<engine::Sprite>> strikers;
    /// Every trail, known by its material's name.
    std::vector<std::shared_ptr<engine::Material>> trails;

    void start() override;
    void visitRefs(engine::RefVisitor& v) override { v(striker); }
};

}  // namespace tessaro
