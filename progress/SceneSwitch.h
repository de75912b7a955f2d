#pragma once
// SceneSwitch: the navigation buttons of the play scene. Its class-level gate `Enabled` holds the
// buttons back while a piece is drawn into the pocket.

#include "engine/core/Component.h"

namespace tessaro {

class SceneSwitch : public engine::ComponentOf<SceneSwitch> {
  public:
    /// The navigation gate, read and written as a property: Enabled() and Enabled(false).
    static bool Enabled() { return enabled; }
    static void Enabled(bool on) { enabled = on; }

  private:
    static inline bool enabled = true;
};

}  // namespace tessaro
