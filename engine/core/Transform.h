#pragma once
// Transform: the position, rotation and scale of a scene object relative to its parent.

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    /// World scale, ignoring skew.
    Vec3 lossyScale() const;

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
    Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().transformPoint(p); }
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

    void translate(Vec3 delta) { setPosition(position() + delta); }
    /// Rotates about the object's own axes by Euler angles in degrees.
    void rotate(Vec3 degrees) { setLocalRotation(localRotation_ * Quat::euler(degrees)); }

    /// Grows every time this transform or one of its parents changes place; lets caches (physics
    /// bodies, layout) tell that something moved them.
    std::uint64_t version() const;

  private:
    friend class GameObject;
    friend class Engine;
    void touched();
    GameObject* owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t version_ = 0;
};

}  // namespace engine
