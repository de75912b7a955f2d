/*
 * Turns a size and the collider's offset into one four-cornered shape, which the simulation leaves
 * out when a side is zero.
 */
#include "engine/physics/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void BoxCollider2D::setSize(Vec2 size) {
    // NaN and infinity become 0, as negative sizes do.
    auto clean = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    size_ = {clean(size.x), clean(size.y)};
    shapeChanged();
}

void BoxCollider2D::shapes(std::vector<ColliderShape>& out) const {
    Vec2 o = offset();
    float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
    ColliderShape s;
    s.kind = ColliderShape::Kind::Quad;
    s.corners = {Vec2{o.x - hx, o.y - hy}, Vec2{o.x + hx, o.y - hy}, Vec2{o.x + hx, o.y + hy},
                 Vec2{o.x - hx, o.y + hy}};
    out.push_back(s);
}

}  // namespace engine
