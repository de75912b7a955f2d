/*
 * Turns a radius and the collider's offset into one circle; a radius that is negative or not
 * finite is stored as 0, which yields no fixture.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider2D::setRadius(float radius) {
    radius_ = std::isfinite(radius) ? std::max(0.0f, radius) : 0.0f;
    shapeChanged();
}

void CircleCollider2D::shapes(std::vector<ColliderShape>& out) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.center = offset();
    s.radius = radius_;
    out.push_back(s);
}

}  // namespace engine
