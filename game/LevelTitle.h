#pragma once
// LevelTitle: a label that names the level being played ("Level 12") from the play scene's start.

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"

namespace tessaro {

class LevelTitle : public engine::ComponentOf<LevelTitle> {
  public:
    void start() override;
};

}  // namespace tessaro
