#pragma once
// Collider2D: the base of the 2D shapes. A collider on an object with a Rigidbody2D (or under one, on
// a child) is a shape of that body; without one it stands still as its own static body. It is in the
// simulation while it is enabled on an active object: switching it off removes it (bodies pass
// through), switching it on restores it. The object's world scale scales the shape.
// Main thread only. Subclasses that override onEnable/onDisable/onDestroy must call these.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
class Rigidbody2D;

/// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 min, max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// One convex piece of a collider in its object's local units: a circle or a quadrilateral.
struct ColliderShape {
    enum class Kind { Circle, Quad };
    Kind kind = Kind::Circle;
    Vec2 center;  // circle
    float radius = 0;
    std::array<Vec2, 4> corners{};  // quad, in order around it
};

class Collider2D : public Component {
  public:
    /// A trigger is passed through; it reports entries (onTriggerEnter2D) instead of contacts.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    /// Shift of the shape in the object's local units.
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);
    /// The collider's own surface; without one it takes its rigidbody's, else the default.
    const std::optional<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void setSharedMaterial(std::optional<PhysicsMaterial2D> material);
    /// The surface actually used.
    PhysicsMaterial2D effectiveMaterial() const;

    /// The rigidbody whose body carries this collider (on this object or a parent), or nullptr for a
    /// static collider.
    Rigidbody2D* attachedRigidbody() const;
    /// World box around the shapes (computed from the transform, in or out of the simulation).
    Bounds2D bounds() const;
    /// True when the point lies inside one of the shapes; false while out of the simulation.
    bool overlapPoint(Vec2 point) const;
    /// True while the collider is part of the simulation.
    bool inSimulation() const { return runtime_->id != 0; }
    /// How many Box2D shapes stand for this collider now (0 out of the simulation).
    size_t simulatedShapeCount() const { return runtime_->fixtures.size(); }

    /// The shapes in the object's local units, offset included.
    virtual void shapes(std::vector<ColliderShape>& out) const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    Collider2D() = default;
    Collider2D(const Collider2D&) = default;
    /// Subclasses call this after changing their geometry, so that the simulation rebuilds it.
    void shapeChanged();
    /// A number that grows when geometry that the collider reads from elsewhere changes (a tile map);
    /// the simulation rebuilds the shapes when it differs from the one they were built from.
    virtual unsigned long long sourceRevision() const { return 0; }

  private:
    friend class Physics2D;
    Physics2D* physics() const;

    bool isTrigger_ = false;
    Vec2 offset_;
    std::optional<PhysicsMaterial2D> material_;

    // Runtime, never shared with a clone.
    struct Runtime {
        std::uint64_t id = 0;       // non-zero while registered with the simulation
        b2Body* body = nullptr;     // the body carrying the fixtures
        b2Body* ownBody = nullptr;  // this collider's own static body, when no rigidbody carries it
        Rigidbody2D* rigidbody = nullptr;
        std::vector<b2Fixture*> fixtures;
        std::uint64_t version = ~std::uint64_t{0};  // transform version the fixtures were checked against
        std::array<float, 6> placement{};           // object-local to body-local affine map used
        unsigned long long revision = 0;            // sourceRevision() the fixtures were built from
        bool warned = false;                        // a too-small shape was reported once
    };
    Transient<Runtime> runtime_;
};

}  // namespace engine
