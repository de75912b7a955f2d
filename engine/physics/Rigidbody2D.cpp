#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BodyType.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

Physics2D* Rigidbody2D::physics() const {
    return engine().find<Physics2D>();
}

void Rigidbody2D::onEnable() {
    engine().require<Physics2D>().addBody(*this);
}

void Rigidbody2D::onDisable() {
    if (Physics2D* p = physics()) p->removeBody(*this);
}

void Rigidbody2D::onDestroy() {
    if (Physics2D* p = physics()) p->removeBody(*this);
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (b2Body* b = *body_) {
        b->SetType(toBox2D(type));
        applyMass();
        physics()->shapesMoved();
    }
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = *body_) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (!finite(v)) {
        engine().log().error("Rigidbody2D on '" + name() + "': ignoring a velocity that is not finite");
        return;
    }
    velocity_ = v;
    if (b2Body* b = *body_) b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = *body_) return b->GetAngularVelocity() * kRad2Deg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        engine().log().error("Rigidbody2D on '" + name() +
                             "': ignoring an angular velocity that is not finite");
        return;
    }
    angularVelocity_ = degreesPerSecond;
    // Box2D would still turn a body of fixed rotation that is given a spin.
    if (b2Body* b = *body_; b && !freezeRotation_) b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::setMass(float mass) {
    if (!std::isfinite(mass)) {
        engine().log().error("Rigidbody2D on '" + name() + "': ignoring a mass that is not finite");
        return;
    }
    mass_ = std::max(mass, 0.0001f);
    applyMass();
}

void Rigidbody2D::setDrag(float drag) {
    drag_ = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f;
    if (b2Body* b = *body_) b->SetLinearDamping(drag_);
}

void Rigidbody2D::setAngularDrag(float drag) {
    angularDrag_ = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f;
    if (b2Body* b = *body_) b->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::setGravityScale(float scale) {
    gravityScale_ = std::isfinite(scale) ? scale : 1.0f;
    if (b2Body* b = *body_) {
        b->SetGravityScale(gravityScale_);
        b->SetAwake(true);
    }
}

void Rigidbody2D::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (b2Body* b = *body_) {
        b->SetFixedRotation(on);  // Box2D recomputes the mass here
        applyMass();
    }
}

void Rigidbody2D::setContinuousCollision(bool on) {
    continuous_ = on;
    if (b2Body* b = *body_) b->SetBullet(on);
}

void Rigidbody2D::setSimulated(bool on) {
    simulated_ = on;
    if (b2Body* b = *body_) {
        b->SetEnabled(on);
        physics()->shapesMoved();
    }
}

void Rigidbody2D::setSharedMaterial(std::optional<PhysicsMaterial2D> material) {
    material_ = material;
    if (Physics2D* p = physics(); p && *body_) p->refreshMaterials(*this);
}

b2Body* Rigidbody2D::bodyToPush(bool valueFinite, const char* what) {
    if (!valueFinite) {
        engine().log().error("Rigidbody2D on '" + name() + "': ignoring a " + what + " that is not finite");
        return nullptr;
    }
    b2Body* b = *body_;
    if (!b)
        engine().log().warning("Rigidbody2D on '" + name() + "' is not in the simulation; the " + what +
                               " is ignored");
    return b;
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
    b2Body* b = bodyToPush(finite(force), "force");
    if (!b) return;
    if (mode == ForceMode2D::Force)
        b->ApplyForceToCenter({force.x, force.y}, true);
    else
        b->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

void Rigidbody2D::addRelativeForce(Vec2 force, ForceMode2D mode) {
    if (b2Body* b = *body_; b && finite(force)) {
        physics()->syncBody(*this);
        b2Vec2 w = b->GetWorldVector({force.x, force.y});
        addForce({w.x, w.y}, mode);
        return;
    }
    addForce(force, mode);  // reports why nothing happens
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 position, ForceMode2D mode) {
    b2Body* b = bodyToPush(finite(force) && finite(position), "force");
    if (!b) return;
    physics()->syncBody(*this);
    if (mode == ForceMode2D::Force)
        b->ApplyForce({force.x, force.y}, {position.x, position.y}, true);
    else
        b->ApplyLinearImpulse({force.x, force.y}, {position.x, position.y}, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
    b2Body* b = bodyToPush(std::isfinite(torque), "torque");
    if (!b) return;
    if (mode == ForceMode2D::Force)
        b->ApplyTorque(torque, true);
    else
        b->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::movePosition(Vec2 position) {
    if (!finite(position)) {
        engine().log().error("Rigidbody2D on '" + name() +
                             "': ignoring a move to a position that is not finite");
        return;
    }
    b2Body* b = *body_;
    if (!b || b->GetType() == b2_staticBody) {
        Vec3 p = transform().position();
        transform().setPosition({position.x, position.y, p.z});
        return;
    }
    move_->position = true;
    move_->target = position;
    physics()->moveQueued(*this);
}

void Rigidbody2D::moveRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        engine().log().error("Rigidbody2D on '" + name() +
                             "': ignoring a turn to an angle that is not finite");
        return;
    }
    b2Body* b = *body_;
    if (!b || b->GetType() == b2_staticBody) {
        transform().setEulerAngles({0, 0, degrees});
        return;
    }
    move_->angle = true;
    move_->targetAngle = degrees * kDeg2Rad;
    physics()->moveQueued(*this);
}

bool Rigidbody2D::isSleeping() const {
    b2Body* b = *body_;
    return !b || !b->IsAwake();
}

void Rigidbody2D::wakeUp() {
    if (b2Body* b = *body_) b->SetAwake(true);
}

void Rigidbody2D::sleep() {
    if (b2Body* b = *body_) b->SetAwake(false);
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = *body_) {
        physics()->syncBody(*this);
        return {b->GetPosition().x, b->GetPosition().y};
    }
    return transform().position().xy();
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = *body_) {
        physics()->syncBody(*this);
        return b->GetAngle() * kRad2Deg;
    }
    Vec3 r = transform().rotation() * Vec3{1, 0, 0};
    return std::atan2(r.y, r.x) * kRad2Deg;
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (b2Body* b = *body_) {
        physics()->syncBody(*this);
        return {b->GetWorldCenter().x, b->GetWorldCenter().y};
    }
    return position();
}

void Rigidbody2D::applyMass() {
    b2Body* b = *body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // What the shapes imply at density 1, then scaled to the mass asked for.
    float m = 0, inertia = 0;
    b2Vec2 center(0, 0);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() <= 0) continue;
        b2MassData md;
        f->GetMassData(&md);
        m += md.mass;
        center += md.mass * md.center;
        inertia += md.I;  // about the body origin
    }
    b2MassData out;
    out.mass = mass_;
    out.center = b2Vec2(0, 0);
    out.I = 0;
    if (m > 0) {
        center *= 1.0f / m;
        float aboutCenter = (inertia - m * b2Dot(center, center)) * (mass_ / m);
        out.center = center;
        float aboutOrigin = aboutCenter + mass_ * b2Dot(center, center);
        // Box2D asserts on an inertia that comes back non-positive after it takes the offset off again.
        if (std::isfinite(aboutOrigin) && aboutOrigin - mass_ * b2Dot(center, center) > 0)
            out.I = aboutOrigin;
    }
    b->SetMassData(&out);
}

}  // namespace engine
