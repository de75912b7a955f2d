#pragma once
// Rigidbody2D: puts its scene object under the 2D physics. The colliders on the object and on its
// children (down to the next Rigidbody2D) become the body's shapes. Settings may be changed at any
// time; they apply at once while the body is in the simulation (the component is enabled on an
// active object) and are kept for when it enters it.
//
// Units are world units and seconds (one tile cell = 1 unit). Box2D moves nothing by more than 2
// units per 0.02 s step, so speeds above 100 units/s are cut; impacts slower than 1 unit/s do not
// rebound. Main thread only.

#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;

namespace engine {

class Physics2D;

enum class RigidbodyType2D {
    /// Moved by forces, velocity and contacts.
    Dynamic,
    /// Moved only by its velocity or its transform; pushes dynamic bodies and is never pushed.
    /// It still hears contacts with walls and other kinematic bodies.
    Kinematic,
    /// Does not move.
    Static,
};

enum class ForceMode2D {
    /// Acts for one physics step: velocity changes by force * 0.02 / mass.
    Force,
    /// Changes the velocity at once by impulse / mass.
    Impulse,
};

class Rigidbody2D : public ComponentOf<Rigidbody2D> {
  public:
    RigidbodyType2D bodyType() const { return type_; }
    void setBodyType(RigidbodyType2D type);

    /// Linear velocity in units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    /// Mass of the body whatever its colliders' areas (at least 0.0001); rotational inertia follows
    /// the colliders' shapes scaled to this mass.
    float mass() const { return mass_; }
    void setMass(float mass);
    /// Linear damping ("drag"), per second; 0 keeps the speed.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    /// Multiplies the world's gravity for this body.
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    /// Freezes the rotation: contacts and torques do not turn the body.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    /// Continuous collision against other dynamic bodies too (against walls and kinematic bodies it
    /// is always on), so that a fast body cannot pass through a small one within a step.
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);
    /// Off: the body and its colliders leave the simulation (nothing touches them) but keep their
    /// state.
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);
    /// The surface used by the attached colliders that have no material of their own.
    const std::optional<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void setSharedMaterial(std::optional<PhysicsMaterial2D> material);

    /// Pushes the body through its centre of mass (dynamic bodies only; others ignore it).
    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// The same with the force given in the body's own axes (as turned now).
    void addRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Pushes at a world point (which may also turn the body).
    void addForceAtPosition(Vec2 force, Vec2 position, ForceMode2D mode = ForceMode2D::Force);
    /// Turns the body: Force mode acts for one step, Impulse mode at once (Box2D units: the angular
    /// velocity in radians per second changes by torque * step / inertia, or impulse / inertia).
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// Moves the body to a world position over the next physics step by giving it, for that step
    /// only, the velocity that gets it there: a moving kinematic bar pushes what it meets with its
    /// real speed instead of jumping into it. The last call before a step wins. A move farther than
    /// a step can go (2 units, a quarter turn) is a jump; a static body, or one not in the
    /// simulation, is placed there at once.
    void movePosition(Vec2 position);
    /// The same for the rotation about z in degrees, turning the short way round.
    void moveRotation(float degrees);

    /// True while Box2D has put the resting body to sleep (or while it is not in the simulation).
    bool isSleeping() const;
    void wakeUp();
    void sleep();

    /// World position and rotation (degrees) of the body, after taking in a move of the transform;
    /// the transform's when not in the simulation.
    Vec2 position() const;
    float rotation() const;
    /// World centre of mass.
    Vec2 worldCenterOfMass() const;
    /// True while the body is in the simulation.
    bool inSimulation() const { return body_.get() != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics2D;
    /// Gives the body this component's mass (keeping the inertia the shapes imply).
    void applyMass();
    Physics2D* physics() const;
    /// The body a force or torque goes to, or null (with the reason logged) when the value is not
    /// finite or the body is not in the simulation. `what` names the value in the log line.
    b2Body* bodyToPush(bool valueFinite, const char* what);

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    Vec2 velocity_;
    float angularVelocity_ = 0;  // degrees per second
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    bool continuous_ = false;
    bool simulated_ = true;
    std::optional<PhysicsMaterial2D> material_;

    // Runtime, never shared with a clone.
    struct Sync {
        std::uint64_t version = ~std::uint64_t{0};  // transform version the body was last matched with
        Vec2 position;                              // body pose at that moment
        float angle = 0;                            // radians
        std::uint64_t written = ~std::uint64_t{0};  // transform version right after the step wrote it
    };
    // A move asked for with movePosition/moveRotation, carried out by the next physics step.
    struct Move {
        bool queued = false;  // in Physics2D's list of the moves of the next step
        bool position = false, angle = false;
        Vec2 target;
        float targetAngle = 0;  // radians
        Vec2 heldVelocity;      // the velocity the body had before the step, given back after it
        float heldAngularVelocity = 0;
    };
    Transient<b2Body*> body_;
    mutable Transient<Sync> sync_;
    Transient<Move> move_;
};

}  // namespace engine
