#pragma once
// CircleCollider2D: a disc of the given radius around the offset. Under a non-uniform scale the
// radius follows the larger of the x and y scales.

#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public ComponentOf<CircleCollider2D, Collider2D> {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    void shapes(std::vector<ColliderShape>& out) const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
