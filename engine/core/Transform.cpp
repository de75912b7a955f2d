#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

void Transform::touched() {
    ++version_;
    owner_->markLayoutDirty();
}

std::uint64_t Transform::version() const {
    std::uint64_t v = version_;
    for (GameObject* p = owner_->parent(); p; p = p->parent()) v += p->transform().version_;
    return v;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touched();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = q.normalized();
    touched();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touched();
}

Mat4 Transform::localToWorld() const {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    if (GameObject* p = owner_->parent()) return p->transform().localToWorld() * local;
    return local;
}

Vec3 Transform::position() const {
    if (GameObject* p = owner_->parent()) return p->transform().localToWorld().transformPoint(localPosition_);
    return localPosition_;
}

void Transform::setPosition(Vec3 p) {
    if (GameObject* par = owner_->parent())
        localPosition_ = par->transform().worldToLocal().transformPoint(p);
    else
        localPosition_ = p;
    touched();
}

Quat Transform::rotation() const {
    if (GameObject* p = owner_->parent()) return p->transform().rotation() * localRotation_;
    return localRotation_;
}

void Transform::setRotation(const Quat& q) {
    if (GameObject* p = owner_->parent())
        localRotation_ = (p->transform().rotation().inverse() * q).normalized();
    else
        localRotation_ = q.normalized();
    touched();
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* p = owner_->parent(); p; p = p->parent()) s = Vec3::scale(s, p->transform().localScale_);
    return s;
}

}  // namespace engine
