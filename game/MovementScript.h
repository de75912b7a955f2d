#pragma once
// MovementScript: draws a potted piece into the pocket. It holds the navigation back meanwhile
// (SceneSwitch::Enabled false) and tells the pocket when the piece is in.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace tessaro {

class MovementScript {
  public:
    /// The tween key of the drawing in.
    static constexpr const char* kTweenKey = "MovePlayer";

    /// Moves `gameObj` from where it is to the 2D point `end` in `time` seconds on a sine ease-in
    /// (z = 0), then gives the navigation back and calls the pocket's LevelCompleteVisible.
    void TweenMove(engine::GameObject& gameObj, engine::Vec2 end, float time);
};

}  // namespace tessaro
