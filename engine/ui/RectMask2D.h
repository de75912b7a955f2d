#pragma once
// RectMask2D: clips everything below its object to its rectangle, for drawing and for pointer
// hits (the viewport of a scroll view). Masks inside masks clip to the overlap. Main thread only.

#include "engine/core/Engine.h"

namespace engine {

class RectMask2D : public ComponentOf<RectMask2D> {
  public:
    void awake() override;
};

}  // namespace engine
