/*
 * Ties a collider component to the simulation: enabling registers it with Physics2D, disabling or
 * destroying takes it out, and the setters pass their changes on. A non-zero runtime_->id tells
 * that it is registered, and the calls that need live fixtures do nothing without one. bounds()
 * works from the transform alone, while overlapPoint() asks the fixtures that Physics2D built.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Physics2D* Collider2D::physics() const {
    return engine().find<Physics2D>();
}

void Collider2D::onEnable() {
    engine().require<Physics2D>().addCollider(*this);
}

void Collider2D::onDisable() {
    if (Physics2D* p = physics()) p->removeCollider(*this);
}

void Collider2D::onDestroy() {
    // After a disable, removeCollider finds id 0 here and does nothing.
    if (Physics2D* p = physics()) p->removeCollider(*this);
}

void Collider2D::setIsTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider2D::setOffset(Vec2 offset) {
    offset_ = offset;
    shapeChanged();
}

void Collider2D::setSharedMaterial(std::optional<PhysicsMaterial2D> material) {
    material_ = material;
    if (Physics2D* p = physics(); p && runtime_->id) p->refreshMaterial(*this);
}

PhysicsMaterial2D Collider2D::effectiveMaterial() const {
    if (material_) return *material_;
    if (Rigidbody2D* rb = attachedRigidbody(); rb && rb->sharedMaterial()) return *rb->sharedMaterial();
    return {};
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Physics2D records the carrier while the collider is registered; only outside is the nearest
    // enabled rigidbody searched for, from this object upwards.
    if (runtime_->id) return runtime_->rigidbody;
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        for (Rigidbody2D* rb : g->getComponents<Rigidbody2D>())
            if (rb->enabled()) return rb;
    return nullptr;
}

Bounds2D Collider2D::bounds() const {
    std::vector<ColliderShape> list;
    shapes(list);
    Mat4 m = transform().localToWorld();
    auto world = [&m](Vec2 p) { return m.transformPoint(Vec3{p.x, p.y, 0}).xy(); };
    // Lengths of the transformed x and y axes: under a scale of (2, 3) a circle of radius 0.5 gets
    // 1.5, as its fixture does.
    float scale = std::max(Vec2{m.at(0, 0), m.at(1, 0)}.length(), Vec2{m.at(0, 1), m.at(1, 1)}.length());
    bool any = false;
    Bounds2D b;
    auto extend = [&](Vec2 lo, Vec2 hi) {
        if (!any) {
            b = {lo, hi};
            any = true;
            return;
        }
        b.min = {std::min(b.min.x, lo.x), std::min(b.min.y, lo.y)};
        b.max = {std::max(b.max.x, hi.x), std::max(b.max.y, hi.y)};
    };
    for (const ColliderShape& s : list) {
        if (s.kind == ColliderShape::Kind::Circle) {
            Vec2 c = world(s.center);
            float r = s.radius * scale;
            extend(c - Vec2{r, r}, c + Vec2{r, r});
        } else {
            for (Vec2 corner : s.corners) {
                Vec2 p = world(corner);
                extend(p, p);
            }
        }
    }
    if (!any) {
        Vec2 p = transform().position().xy();
        return {p, p};
    }
    return b;
}

bool Collider2D::overlapPoint(Vec2 point) const {
    Physics2D* p = physics();
    if (!p || !runtime_->id) return false;
    // May rebuild the fixtures, so it has to run before the loop reads them.
    p->syncTransforms();
    for (b2Fixture* f : runtime_->fixtures)
        if (f->TestPoint({point.x, point.y})) return true;
    return false;
}

void Collider2D::shapeChanged() {
    if (!runtime_->id) return;
    if (Physics2D* p = physics()) p->rebuildCollider(*this);
}

}  // namespace engine
