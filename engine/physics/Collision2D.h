#pragma once
// Collision2D: what a component hears when one of its object's colliders begins to touch another
// one (Component::onCollisionEnter2D). Always seen from the receiving side: `collider` and
// `rigidbody` are the other side, `otherCollider` and `otherRigidbody` are the receiver's own.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct ContactPoint2D {
    /// World point of the contact.
    Vec2 point;
    /// Unit normal of the other side's surface, pointing towards the receiver.
    Vec2 normal;
    /// Distance between the surfaces at the point; negative while they overlap.
    float separation = 0;
};

struct Collision2D {
    /// The other side's object: the object of its rigidbody, else of its collider.
    Ref<GameObject> gameObject;
    /// The other side's collider.
    Ref<Collider2D> collider;
    /// The receiver's own collider.
    Ref<Collider2D> otherCollider;
    /// The other side's rigidbody; empty for a collider without one (a static wall).
    Ref<Rigidbody2D> rigidbody;
    /// The receiver's own rigidbody, if any.
    Ref<Rigidbody2D> otherRigidbody;
    /// The touching points (one or two), taken when the contact began.
    std::vector<ContactPoint2D> contacts;
    /// The other side's velocity minus the receiver's, just before the impact was resolved.
    Vec2 relativeVelocity;

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace engine
