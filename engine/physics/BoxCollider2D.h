#pragma once
// BoxCollider2D: a rectangle of the given size centred on the offset, turning with its object.

#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public ComponentOf<BoxCollider2D, Collider2D> {
  public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

    void shapes(std::vector<ColliderShape>& out) const override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace engine
