#pragma once
// speedController: a piece that touches a speed pad (an object tagged "Aimer") goes on at half the
// velocity it had at that moment. Main thread only.

#include "engine/core/Component.h"

namespace tessaro {

class speedController : public engine::ComponentOf<speedController> {
  public:
    void onCollisionEnter2D(const engine::Collision2D& col) override;
};

}  // namespace tessaro
