#pragma once
// Physics2D: the 2D physics of the scene, on Box2D. Created on first use (engine.require<Physics2D>(),
// which every Rigidbody2D and Collider2D does when it wakes).
//
// Each fixed step (0.02 s): transforms that game code moved are pushed into their bodies (a jump,
// not a sweep), the world steps, the bodies' poses are written back to the transforms, and then the
// contact and trigger notices collected during the step are delivered
// (Component::onCollisionEnter2D / onTriggerEnter2D), so handlers may change bodies, colliders and
// objects freely. A notice goes out once when two colliders begin to touch; it is sent to the enabled
// components of both colliders' objects, and of the rigidbody's object when the collider sits on a
// child. Kinematic bodies also hear contacts with static colliders and with each other (Box2D itself
// reports none for those pairs; the engine keeps candidate pairs for them step to step, as Box2D
// does for its own, and tells new ones in the order of the colliders' ids). Gravity is zero unless
// set. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"
#include "engine/core/Ref.h"

class b2Body;
class b2Fixture;
class b2World;
struct b2Manifold;

namespace engine {

class Collider2D;
class Engine;
class KinematicBroadPhase;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    /// Distance as a fraction of the ray's length.
    float fraction = 0;
};

class Physics2D : public Module {
  public:
    explicit Physics2D(Engine& engine);
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 gravity);

    /// The collider under a world point (triggers included): of several, the one whose object is
    /// nearest the camera (lowest z), then the one that entered the simulation first.
    Collider2D* overlapPoint(Vec2 point);
    /// Every collider under the point, in the same order.
    std::vector<Collider2D*> overlapPointAll(Vec2 point);
    /// The first collider along a ray (triggers included), within `distance` units.
    std::optional<RaycastHit2D> raycast(Vec2 origin, Vec2 direction, float distance = 1e5f);

    /// Pushes moved transforms into their bodies now (each step and each query does it anyway).
    void syncTransforms();

    /// Bodies in the simulation (rigidbodies and the own bodies of static colliders).
    size_t bodyCount() const;

    void fixedStep(float dt) override;
    /// Every frame while a body is awake (Box2D puts bodies at rest to sleep) or a move is queued.
    double secondsUntilWork() const override;
    void objectDestroyed(GameObject& object) override;

  private:
    friend class Rigidbody2D;
    friend class Collider2D;
    class ContactRecorder;
    struct Notice;
    using FixturePair = std::pair<b2Fixture*, b2Fixture*>;
    using ColliderPair = std::pair<std::uint64_t, std::uint64_t>;

    // Called by the components.
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    void rebuildCollider(Collider2D& c);
    void refreshMaterial(Collider2D& c);
    void refreshMaterials(Rigidbody2D& rb);

    /// Pushes a moved transform into this body only.
    void syncBody(const Rigidbody2D& rb);
    /// A body asked for a move over the next step (Rigidbody2D::movePosition / moveRotation).
    void moveQueued(Rigidbody2D& rb);
    /// Gives the bodies with a queued move the velocities that reach their targets in this step.
    void startMoves(float dt);
    /// Gives those bodies back the velocities they had before the step.
    void endMoves();
    /// Something made, removed or switched shapes outside Box2D's step (a body type or switch
    /// change, fixtures built): the kinematic pass takes every shape afresh after the next step.
    /// Every such change goes through here.
    void shapesMoved();
    /// A body was put somewhere else outside the step (a jump, as moving a transform is): the
    /// kinematic pass looks for new touches after the next step. Every jump goes through here.
    void bodyJumped(const b2Body& body);
    /// Whether a kinematic body will move in the coming step.
    bool kinematicBodyMoves() const;
    void attach(Collider2D& c);
    void detach(Collider2D& c);
    void buildFixtures(Collider2D& c);
    void destroyFixtures(Collider2D& c);
    Rigidbody2D* carrierOf(const Collider2D& c) const;
    void writeBack();
    void kinematicPass();
    void deliver();
    void touchBegan(b2Fixture* a, b2Fixture* b, const b2Manifold* manifold);
    void touchEnded(b2Fixture* a, b2Fixture* b);
    void forgetKinematicPairs(b2Fixture* f);
    /// Where a fixture comes in its collider's shapes.
    int shapeIndex(b2Fixture* f) const;
    Collider2D* colliderOf(b2Fixture* f) const;
    std::vector<Collider2D*> collidersAt(Vec2 point);

    Engine& engine_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> recorder_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Rigidbody2D*> moving_;  // bodies with a queued move, in the order asked
    std::vector<Collider2D*> colliders_;
    std::unordered_map<std::uint64_t, Collider2D*> colliderById_;
    std::uint64_t nextColliderId_ = 1;
    std::map<ColliderPair, int> touching_;                 // fixture pairs touching, per collider pair
    std::unique_ptr<KinematicBroadPhase> kinematicPairs_;  // candidates for the kinematic pass
    std::vector<FixturePair> kinematicTouching_;           // pairs found by the kinematic pass, sorted
    std::vector<FixturePair> kinematicNow_;                // reused by kinematicPass()
    bool kinematicPassDue_ = true;                         // see shapesMoved()
    std::uint64_t seenHierarchy_ = 0;                      // Engine::hierarchyRevision() the carriers match
    std::vector<Notice> pending_;
    std::vector<std::pair<int, Rigidbody2D*>> writeOrder_;  // reused by writeBack()
};

}  // namespace engine
