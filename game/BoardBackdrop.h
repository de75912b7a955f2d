#pragma once
// BoardBackdrop: keeps its sprite covering the main camera's whole view, whatever the level's
// camera size and the player's zoom, so the board always stands on its backdrop. Main thread only.

#include "engine/core/GameObject.h"

namespace tessaro {

class BoardBackdrop : public engine::ComponentOf<BoardBackdrop> {
  public:
    void lateUpdate() override;
};

}  // namespace tessaro
