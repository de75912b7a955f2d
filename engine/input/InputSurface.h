#pragma once
// InputSurface: marks an object as a full-screen input surface. A press that hits no UI target and
// no object with a 2D collider and pointer handlers goes to the surface with the highest priority
// (the one enabled last among equals), whose handler components (PointerEvents.h) receive the
// events, for instance the play screen's drag-to-aim control. Main thread only.

#include "engine/core/Engine.h"

namespace engine {

class InputSurface : public ComponentOf<InputSurface> {
  public:
    int priority() const { return priority_; }
    void setPriority(int p) { priority_ = p; }
    /// Grows with every enable (the later surface wins among equal priorities).
    unsigned long long serial() const { return serial_; }

    void onEnable() override;

  private:
    int priority_ = 0;
    unsigned long long serial_ = 0;
};

}  // namespace engine
