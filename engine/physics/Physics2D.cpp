/*
 * Keeps a Box2D world in step with the engine's objects. A fixed step first brings changed
 * transforms into the world and turns queued moves into velocities, then steps the world, puts the
 * velocities back, writes the new poses to the transforms and tells components about new touches.
 * Touches are recorded in pending_ while the world steps and in the kinematic pass, and told at
 * the end, when handlers may change bodies freely. Fixtures carry their collider's id, which leads
 * back to the collider through colliderById_. Queries bring the transforms in first, so they see
 * moves made since the last step.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BodyType.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/FixtureTouch.h"
#include "engine/physics/KinematicBroadPhase.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

struct Pose {
    b2Vec2 p{0, 0};
    float angle = 0;  // radians
};

/// The 2D pose of an object: world x and y, and the turn of its x axis about z.
Pose poseOf(const GameObject& o) {
    const Transform& t = o.transform();
    Vec3 p = t.position();
    Vec3 r = t.rotation() * Vec3{1, 0, 0};
    // With the x axis turned almost straight along z nothing is left of it in the plane, and atan2
    // would return noise, so the angle is 0. A quarter turn about z gives r = (0, 1, 0) and an
    // angle of pi/2.
    float angle = std::fabs(r.x) + std::fabs(r.y) > 1e-6f ? std::atan2(r.y, r.x) : 0.0f;
    return {{p.x, p.y}, angle};
}

bool finite(const Pose& p) {
    return std::isfinite(p.p.x) && std::isfinite(p.p.y) && std::isfinite(p.angle);
}

bool near(float a, float b) {
    // Absolute up to 1 and relative above it: near 0.2 the values may differ by 0.00001, near 1000
    // by 0.01, as floats grow coarser with size.
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a));
}

bool sameAngle(float a, float b) {
    // The remainder folds the difference into -pi to pi, so angles of pi and -pi compare equal
    // although they lie a full turn apart.
    float d = std::remainder(a - b, 2 * kPi);
    return std::fabs(d) <= 1e-5f;
}

bool samePose(const Pose& a, const b2Body& body) {
    return near(a.p.x, body.GetPosition().x) && near(a.p.y, body.GetPosition().y) &&
           sameAngle(a.angle, body.GetAngle());
}

using Placement = std::array<float, 6>;

/// Maps the object's local 2D coordinates into the body's: x' = L0 x + L1 y + L4, y' = L2 x + L3 y + L5.
Placement placementOf(const GameObject& o, const b2Transform& body) {
    // Takes the x and y rows of the world matrix, subtracts the body's position and turns the
    // result back by the body's rotation. What remains is scale, shear and local shift: an object
    // scaled by 2 that stands exactly at its body's pose gives {2, 0, 0, 2, 0, 0}.
    Mat4 m = o.transform().localToWorld();
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
    float tx = m.at(0, 3) - body.p.x, ty = m.at(1, 3) - body.p.y;
    float cs = body.q.c, sn = body.q.s;
    return {cs * a + sn * c,  cs * b + sn * d,   -sn * a + cs * c,
            -sn * b + cs * d, cs * tx + sn * ty, -sn * tx + cs * ty};
}

bool samePlacement(const Placement& a, const Placement& b) {
    // The slack absorbs rounding between the transform and the body's sine and cosine; an exact
    // comparison would rebuild fixtures that have not changed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4f * std::max(1.0f, std::fabs(a[i]))) return false;
    return true;
}

b2Vec2 mapPoint(const Placement& l, Vec2 v) {
    return {l[0] * v.x + l[1] * v.y + l[4], l[2] * v.x + l[3] * v.y + l[5]};
}

float largestScale(const Placement& l) {
    // The lengths of the mapped x and y axes, which a rotation does not alter: a scale of (3, 1)
    // gives 3 at any angle.
    return std::max(std::sqrt(l[0] * l[0] + l[2] * l[2]), std::sqrt(l[1] * l[1] + l[3] * l[3]));
}

/// A quad Box2D can take without tripping its asserts: finite, no two corners within Box2D's weld
/// distance, and some area.
bool usableQuad(const b2Vec2 (&pts)[4]) {
    float area2 = 0;
    for (int i = 0; i < 4; ++i) {
        if (!pts[i].IsValid()) return false;
        // Each corner is compared with all later ones, diagonals included, so a quad folded onto
        // itself is refused too. The limit is two linear slops.
        for (int j = i + 1; j < 4; ++j)
            if (b2DistanceSquared(pts[i], pts[j]) <= 4 * b2_linearSlop * b2_linearSlop) return false;
        // Sums twice the signed area; a unit square adds up to 2 or -2 depending on which way its
        // corners run, hence the fabs below.
        area2 += b2Cross(pts[i], pts[(i + 1) % 4]);
    }
    return std::fabs(area2) > 2 * b2_linearSlop * b2_linearSlop;
}

Vec2 toVec(b2Vec2 v) {
    return {v.x, v.y};
}

// The user data holds an id and not a pointer, so a lookup for a collider that has left the
// simulation finds nothing instead of a dead object.
std::uint64_t idOf(b2Fixture* f) {
    return static_cast<std::uint64_t>(f->GetUserData().pointer);
}

// Finds the nearest fixture along a ray. Triggers are not filtered out, so they count as hits.
class ClosestRay final : public b2RayCastCallback {
  public:
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
        fixture = f;
        point = p;
        normal = n;
        fraction = frac;
        // Returning the fraction cuts the ray off at this hit. Later reports can then only be
        // nearer, and the last one stored is the closest.
        return frac;
    }
};

/// The enabled components of an object that may hear a notice now.
void sendTo(GameObject* obj, const std::function<void(Component&)>& call) {
    if (!obj || obj->destroyRequested() || !obj->activeInHierarchy()) return;
    auto comps = obj->components();  // handlers may add or remove components
    for (auto& c : comps) {
        // Asked at each component's turn, since a handler called just before may have destroyed or
        // disabled this one.
        if (c->destroyed() || c->destroyRequested() || !c->isActiveAndEnabled()) continue;
        call(*c);
    }
}

/// The objects that hear about a collider: its own and its rigidbody's when that is another one.
std::array<GameObject*, 2> listenersOf(Collider2D& c, Rigidbody2D* rb) {
    GameObject* own = &c.gameObject();
    GameObject* body = rb ? &rb->gameObject() : nullptr;
    // The second place stays null when both are the same object, so its components hear a touch
    // once; sendTo() skips null.
    return {own, body != own ? body : nullptr};
}

/// What a state dump tells about a body: its velocity (rounded like the dump's positions), and the
/// body's exact state.
void describeBody(const GameObject& o, nlohmann::json& j) {
    auto* rb = o.getComponent<Rigidbody2D>();
    if (!rb) return;
    // Keeps four decimals: 1.23456 becomes 1.2346.
    auto r = [](float f) { return std::round(static_cast<double>(f) * 1e4) / 1e4; };
    Vec2 v = rb->velocity();
    j["velocity"] = nlohmann::json::array({r(v.x), r(v.y)});
    j["angularVelocity"] = r(rb->angularVelocity());
    // The body's own state unrounded (each float exactly), for comparisons bit for bit.
    if (rb->inSimulation()) {
        Vec2 p = rb->position();
        j["body"] = {{"position", {p.x, p.y}},
                     {"rotation", rb->rotation()},
                     {"velocity", {v.x, v.y}},
                     {"angularVelocity", rb->angularVelocity()}};
    }
}

}  // namespace

// Box2D calls these from inside the step; they only record.
class Physics2D::ContactRecorder final : public b2ContactListener {
  public:
    explicit ContactRecorder(Physics2D& physics) : physics_(physics) {}
    void BeginContact(b2Contact* contact) override {
        physics_.touchBegan(contact->GetFixtureA(), contact->GetFixtureB(), contact->GetManifold());
    }
    void EndContact(b2Contact* contact) override {
        physics_.touchEnded(contact->GetFixtureA(), contact->GetFixtureB());
    }

  private:
    Physics2D& physics_;
};

// One new touch, recorded without taking a side; deliver() turns it into a message for each side.
// It holds Refs because handlers of an earlier notice may destroy these components before its turn
// comes.
struct Physics2D::Notice {
    bool trigger = false;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> rbA, rbB;
    std::vector<ContactPoint2D> points;  // normals point from a to b
    Vec2 velocityA, velocityB;
};

Physics2D::Physics2D(Engine& engine)
    : engine_(engine),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      recorder_(std::make_unique<ContactRecorder>(*this)),
      kinematicPairs_(std::make_unique<KinematicBroadPhase>()) {
    world_->SetContactListener(recorder_.get());
    engine.exposed().addObjectDescriber(describeBody);
}

Physics2D::~Physics2D() {
    // The components hold pointers into the world, so these are cleared before it is deleted. The
    // listener is taken off as well, so that no contact is reported to an object being torn down.
    for (Rigidbody2D* rb : bodies_) *rb->body_ = nullptr;
    for (Collider2D* c : colliders_) *c->runtime_ = {};
    world_->SetContactListener(nullptr);
    world_.reset();
}

Vec2 Physics2D::gravity() const {
    return toVec(world_->GetGravity());
}

void Physics2D::setGravity(Vec2 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
        engine_.log().error("Physics2D: ignoring a gravity that is not a finite number");
        return;
    }
    world_->SetGravity({g.x, g.y});
    // A sleeping body is left out of the solver and would hang under the old gravity until
    // something else woke it.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

size_t Physics2D::bodyCount() const {
    return static_cast<size_t>(world_->GetBodyCount());
}

// Bodies -----------------------------------------------------------------------------------------

void Physics2D::addBody(Rigidbody2D& rb) {
    if (*rb.body_) return;
    Pose pose = poseOf(rb.gameObject());
    if (!finite(pose)) {
        engine_.log().error("Rigidbody2D on '" + rb.gameObject().name() +
                            "': its transform is not finite; placed at the origin");
        pose = {};
    }
    b2BodyDef def;
    def.type = toBox2D(rb.type_);
    def.position = pose.p;
    def.angle = pose.angle;
    def.linearVelocity = {rb.velocity_.x, rb.velocity_.y};
    // The component keeps degrees per second and Box2D wants radians: 180 becomes pi. A body with
    // frozen rotation must not start with a spin.
    def.angularVelocity = rb.freezeRotation_ ? 0.0f : rb.angularVelocity_ * kDeg2Rad;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = rb.continuous_;
    def.enabled = rb.simulated_;
    b2Body* body = world_->CreateBody(&def);
    *rb.body_ = body;
    *rb.sync_ = {rb.gameObject().transform().version(), {pose.p.x, pose.p.y}, pose.angle};
    bodies_.push_back(&rb);

    // Colliders below this object that were carried elsewhere (or stood alone) move onto it.
    for (Collider2D* c : colliders_) {
        auto& rt = *c->runtime_;
        if (!rt.body || !c->gameObject().isChildOf(rb.gameObject())) continue;
        // The new body is already stored in rb, so carrierOf() can choose it. A collider with
        // another rigidbody nearer to it keeps that one and is not touched.
        if (carrierOf(*c) != rt.rigidbody) {
            detach(*c);
            attach(*c);
        }
    }
    // attach() and detach() reach applyMass() only through a carried collider; this call covers a
    // body that has none.
    rb.applyMass();
}

void Physics2D::removeBody(Rigidbody2D& rb) {
    b2Body* body = *rb.body_;
    if (!body) return;
    // Collected before anything is detached, because detach() clears the very link they are found
    // by.
    std::vector<Collider2D*> carried;
    for (Collider2D* c : colliders_)
        if (c->runtime_->rigidbody == &rb) carried.push_back(c);
    // Must come before DestroyBody, which deletes a body's fixtures with it and would leave dead
    // pointers in the colliders and in the kinematic pairs.
    for (Collider2D* c : carried) detach(*c);
    // Kept in the component, from which addBody() starts the next body, so the motion survives
    // leaving and re-entering the simulation.
    rb.velocity_ = toVec(body->GetLinearVelocity());
    rb.angularVelocity_ = body->GetAngularVelocity() * kRad2Deg;
    // The pointer to the body is cleared right after this and before the colliders are attached
    // again; otherwise carrierOf() would pick this same rigidbody.
    world_->DestroyBody(body);
    *rb.body_ = nullptr;
    *rb.sync_ = {};
    *rb.move_ = {};
    std::erase(bodies_, &rb);
    // A move still queued must go as well, since startMoves() uses the body of each entry without
    // a check.
    std::erase(moving_, &rb);
    // Colliders that stay in the simulation go to the next rigidbody up, or stand alone.
    for (Collider2D* c : carried)
        if (c->runtime_->id && c->isActiveAndEnabled() && !c->destroyRequested()) attach(*c);
}

// Climbs from the collider's own object towards the root and takes the first rigidbody that has a
// body. One without a body is passed over, so its colliders go to the next one up; null means the
// collider needs a static body of its own.
Rigidbody2D* Physics2D::carrierOf(const Collider2D& c) const {
    for (const GameObject* g = &c.gameObject(); g; g = g->parent())
        for (Rigidbody2D* rb : g->getComponents<Rigidbody2D>())
            if (*rb->body_) return rb;
    return nullptr;
}

// Colliders --------------------------------------------------------------------------------------

void Physics2D::addCollider(Collider2D& c) {
    auto& rt = *c.runtime_;
    if (rt.id) return;
    // Ids grow with each registration, so their order is the order of entry. collidersAt() and
    // kinematicPass() rely on that for a stable order.
    rt.id = nextColliderId_++;
    colliders_.push_back(&c);
    colliderById_[rt.id] = &c;
    attach(c);
}

void Physics2D::removeCollider(Collider2D& c) {
    auto& rt = *c.runtime_;
    if (!rt.id) return;
    detach(c);
    colliderById_.erase(rt.id);
    std::erase(colliders_, &c);
    // This sets the id back to 0, which makes a second removal do nothing. It also clears
    // `warned`, so shapes that are too small are reported again if the collider comes back.
    rt = {};
}

void Physics2D::attach(Collider2D& c) {
    auto& rt = *c.runtime_;
    if (rt.body) return;
    if (Rigidbody2D* rb = carrierOf(c)) {
        rt.rigidbody = rb;
        rt.body = *rb->body_;
    } else {
        Pose pose = poseOf(c.gameObject());
        if (!finite(pose)) {
            engine_.log().error("Collider2D on '" + c.gameObject().name() +
                                "': its transform is not finite; placed at the origin");
            pose = {};
        }
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = pose.p;
        def.angle = pose.angle;
        // ownBody marks a body that this collider alone moves and destroys. For a carried collider
        // it stays null, which is how detach() knows to leave the body standing.
        rt.ownBody = rt.body = world_->CreateBody(&def);
    }
    buildFixtures(c);
}

void Physics2D::detach(Collider2D& c) {
    auto& rt = *c.runtime_;
    if (!rt.body) return;
    destroyFixtures(c);
    // Remembered because the link is cleared before applyMass(), which must run after the fixtures
    // are gone.
    Rigidbody2D* rb = rt.rigidbody;
    if (rt.ownBody) world_->DestroyBody(rt.ownBody);
    rt.body = rt.ownBody = nullptr;
    rt.rigidbody = nullptr;
    if (rb) rb->applyMass();
}

void Physics2D::buildFixtures(Collider2D& c) {
    auto& rt = *c.runtime_;
    const GameObject& obj = c.gameObject();
    // Shapes are placed against the body where its object is now, not where a moved object's body
    // still stands until the next step.
    if (rt.rigidbody) syncBody(*rt.rigidbody);
    // Placement, version and revision record what the fixtures are built from; syncTransforms()
    // compares against them to decide whether a rebuild is needed.
    rt.placement = placementOf(obj, rt.body->GetTransform());
    rt.version = obj.transform().version();
    rt.revision = c.sourceRevision();

    std::vector<ColliderShape> shapes;
    c.shapes(shapes);
    PhysicsMaterial2D mat = c.effectiveMaterial();
    b2FixtureDef def;
    def.friction = std::max(0.0f, mat.friction);
    def.restitution = std::max(0.0f, mat.bounciness);
    def.isSensor = c.isTrigger();
    def.density = c.isTrigger() ? 0.0f : 1.0f;  // triggers add no inertia
    def.userData.pointer = static_cast<uintptr_t>(rt.id);
    int skipped = 0;
    // The grid of kinematic pairs does not know the new fixtures, so it has to start afresh and
    // the pass has to run in the next step even if nothing moves.
    shapesMoved();
    for (const ColliderShape& s : shapes) {
        if (s.kind == ColliderShape::Kind::Circle) {
            b2CircleShape circle;
            circle.m_p = mapPoint(rt.placement, s.center);
            // A circle cannot become an ellipse: a radius of 0.5 under a scale of (3, 1) becomes
            // 1.5 all round.
            circle.m_radius = s.radius * largestScale(rt.placement);
            // Written as a negated comparison so that a NaN radius is left out too.
            if (!circle.m_p.IsValid() || !(circle.m_radius > b2_linearSlop) ||
                !std::isfinite(circle.m_radius)) {
                ++skipped;
                continue;
            }
            // CreateFixture clones the shape, so a local one that ends with this block is enough.
            def.shape = &circle;
            rt.fixtures.push_back(rt.body->CreateFixture(&def));
        } else {
            b2Vec2 pts[4];
            for (int i = 0; i < 4; ++i) pts[i] = mapPoint(rt.placement, s.corners[static_cast<size_t>(i)]);
            if (!usableQuad(pts)) {
                ++skipped;
                continue;
            }
            b2PolygonShape poly;
            poly.Set(pts, 4);
            def.shape = &poly;
            rt.fixtures.push_back(rt.body->CreateFixture(&def));
        }
    }
    if (skipped && !rt.warned) {
        rt.warned = true;
        engine_.log().warning("Collider2D on '" + obj.name() + "': " + std::to_string(skipped) +
                              " shape(s) too small for the physics were left out");
    }
    // Box2D recomputes a body's mass from the densities as fixtures come and go, so applyMass()
    // has to follow the last one.
    if (rt.rigidbody) rt.rigidbody->applyMass();
}

void Physics2D::destroyFixtures(Collider2D& c) {
    auto& rt = *c.runtime_;
    for (b2Fixture* f : rt.fixtures) {
        // Goes before DestroyFixture because ending a touch reads the ids from both fixtures.
        // Box2D has no contacts for these pairs and would not report their end.
        forgetKinematicPairs(f);
        rt.body->DestroyFixture(f);  // Box2D reports the end of its touching contacts here
    }
    if (!rt.fixtures.empty()) kinematicPairs_->invalidate();  // it holds the fixtures gone
    rt.fixtures.clear();
}

void Physics2D::rebuildCollider(Collider2D& c) {
    // The id and the body stay and only the fixtures are replaced. Their touches end with them, so
    // a collider that still touches something afterwards is announced again as a new touch.
    auto& rt = *c.runtime_;
    if (!rt.body) return;
    destroyFixtures(c);
    buildFixtures(c);
}

void Physics2D::refreshMaterial(Collider2D& c) {
    auto& rt = *c.runtime_;
    if (!rt.body) return;
    PhysicsMaterial2D mat = c.effectiveMaterial();
    for (b2Fixture* f : rt.fixtures) {
        f->SetFriction(std::max(0.0f, mat.friction));
        f->SetRestitution(std::max(0.0f, mat.bounciness));
    }
    // Contacts mix the surfaces when they begin; remix the running ones.
    for (b2ContactEdge* e = rt.body->GetContactList(); e; e = e->next) {
        b2Contact* contact = e->contact;
        // The body may carry other colliders, whose contacts are in the same list; only those with
        // a fixture of this collider are mixed again.
        if (idOf(contact->GetFixtureA()) == rt.id || idOf(contact->GetFixtureB()) == rt.id) {
            contact->ResetFriction();
            contact->ResetRestitution();
        }
    }
}

void Physics2D::refreshMaterials(Rigidbody2D& rb) {
    for (Collider2D* c : colliders_)
        if (c->runtime_->rigidbody == &rb) refreshMaterial(*c);
}

Collider2D* Physics2D::colliderOf(b2Fixture* f) const {
    auto it = colliderById_.find(idOf(f));
    return it == colliderById_.end() ? nullptr : it->second;
}

// Transforms <-> bodies --------------------------------------------------------------------------

void Physics2D::syncBody(const Rigidbody2D& rb) {
    b2Body* body = *rb.body_;
    if (!body) return;
    auto& s = *rb.sync_;
    const GameObject& obj = rb.gameObject();
    std::uint64_t v = obj.transform().version();
    if (v == s.version) return;
    // Stored before the pose is checked, so a transform that is not finite is reported once per
    // change and not at every step.
    s.version = v;
    Pose pose = poseOf(obj);
    if (!finite(pose)) {
        engine_.log().error("Rigidbody2D on '" + obj.name() +
                            "': its transform is not finite; the body stays");
        return;
    }
    // A new version need not mean a new 2D pose: a move along z or a change of scale ends here,
    // without a jump.
    if (samePose(pose, *body)) return;
    body->SetTransform(pose.p, pose.angle);  // a jump, as moving a transform is
    bodyJumped(*body);
    // SetTransform wakes nothing; a sleeping body put in mid-air would stay there.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    // writeBack() measures movement from this pose. Left at the old one, the jump would look like
    // motion from the step and be written to the transform again.
    s.position = {pose.p.x, pose.p.y};
    s.angle = pose.angle;
}

void Physics2D::syncTransforms() {
    // Bodies go first, because the placements of carried colliders are measured below against
    // where their bodies stand.
    for (Rigidbody2D* rb : bodies_) syncBody(*rb);
    // Which body carries a collider changes only when objects change parents (bodies coming and
    // going re-carry their colliders themselves).
    const bool reparented = engine_.hierarchyRevision() != seenHierarchy_;
    seenHierarchy_ = engine_.hierarchyRevision();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider2D* c = colliders_[i];
        auto& rt = *c->runtime_;
        if (!rt.body) continue;
        if (reparented && carrierOf(*c) != rt.rigidbody) {  // now under another body, or none
            detach(*c);
            attach(*c);
            continue;
        }
        const GameObject& obj = c->gameObject();
        std::uint64_t v = obj.transform().version();
        unsigned long long rev = c->sourceRevision();
        if (v == rt.version && rev == rt.revision) continue;
        // Compared with `written` and not with `version`, which syncBody() also sets after changes
        // from outside; among those may be a new scale, which has to reach the fixtures.
        if (rev == rt.revision && !reparented && rt.rigidbody && &rt.rigidbody->gameObject() == &obj &&
            v == rt.rigidbody->sync_->written) {
            // Only the step moved the body's own object since: its shapes sit on the body as before.
            rt.version = v;
            continue;
        }
        // A static body of the collider's own follows its object here, so moving a wall leaves its
        // placement as it was and needs no rebuild.
        if (rt.ownBody) {
            Pose pose = poseOf(obj);
            if (finite(pose) && !samePose(pose, *rt.ownBody)) {
                rt.ownBody->SetTransform(pose.p, pose.angle);
                bodyJumped(*rt.ownBody);
            }
        }
        // What counts is the shape relative to its body: a scale going from 1 to 2 changes the
        // placement and rebuilds, while moving a carrier together with its child does not.
        if (rev != rt.revision || !samePlacement(placementOf(obj, rt.body->GetTransform()), rt.placement)) {
            destroyFixtures(*c);
            buildFixtures(*c);
        } else {
            rt.version = v;
        }
    }
}

void Physics2D::writeBack() {
    // Parents first, so that a child body is written after the parent that carries its transform.
    auto& order = writeOrder_;
    order.clear();
    bool nested = false;
    for (Rigidbody2D* rb : bodies_) {
        int depth = 0;
        for (const GameObject* g = rb->gameObject().parent(); g; g = g->parent()) ++depth;
        nested = nested || depth > 0;
        order.emplace_back(depth, rb);
    }
    // With no body below a parent every depth is 0 and there is nothing to sort. Otherwise the
    // stable sort keeps the order of bodies_ within a depth.
    if (nested)
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, rb] : order) {
        b2Body* body = *rb->body_;
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        auto& s = *rb->sync_;
        b2Vec2 p = body->GetPosition();
        float a = body->GetAngle();
        // Compared exactly with the last pose exchanged, so a body at rest leaves its transform
        // and the version alone, and the next sync has nothing to do.
        bool moved = p.x != s.position.x || p.y != s.position.y;
        bool turned = a != s.angle;
        if (!moved && !turned) continue;
        Transform& t = rb->gameObject().transform();
        if (moved) t.setPosition({p.x, p.y, t.position().z});
        // Only the change is applied, about the world's z axis, so a tilt about x or y survives.
        // From 0.5 to 0.6 radians the transform turns by about 5.7 degrees.
        if (turned) t.setRotation(Quat::axisAngle({0, 0, 1}, (a - s.angle) * kRad2Deg) * t.rotation());
        s.position = {p.x, p.y};
        s.angle = a;
        // Read after both setters, as the final version. It tells syncBody() that this change came
        // from the body and must not be sent back to it.
        s.version = s.written = t.version();
    }
}

// Contacts ---------------------------------------------------------------------------------------

void Physics2D::touchBegan(b2Fixture* fa, b2Fixture* fb, const b2Manifold* manifold) {
    std::uint64_t ia = idOf(fa), ib = idOf(fb);
    if (ia == ib) return;
    // The key has the lower id first, so both orders of a pair share one count. If colliders 7 and
    // 3 touch through two pairs of shapes, {3, 7} counts to 2 and a single notice is made.
    int& count = touching_[{std::min(ia, ib), std::max(ia, ib)}];
    if (++count != 1) return;  // these colliders already touch through other shapes
    Collider2D* ca = colliderOf(fa);
    Collider2D* cb = colliderOf(fb);
    // Leaves only after counting, so that the matching touchEnded() still balances.
    if (!ca || !cb) return;
    Notice n;
    n.trigger = fa->IsSensor() || fb->IsSensor();
    n.a = ca->refAs<Collider2D>();
    n.b = cb->refAs<Collider2D>();
    if (Rigidbody2D* rb = ca->runtime_->rigidbody) n.rbA = rb->refAs<Rigidbody2D>();
    if (Rigidbody2D* rb = cb->runtime_->rigidbody) n.rbB = rb->refAs<Rigidbody2D>();
    // Copied now, because the solver may change the velocities before the notice is delivered.
    n.velocityA = toVec(fa->GetBody()->GetLinearVelocity());
    n.velocityB = toVec(fb->GetBody()->GetLinearVelocity());
    if (!n.trigger && manifold && manifold->pointCount > 0) {
        // The manifold is in the bodies' local coordinates and both may still move, so the points
        // are turned into world coordinates at once. Sensors have none and their notice carries no
        // points.
        b2WorldManifold wm;
        wm.Initialize(manifold, fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                      fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
        for (int i = 0; i < manifold->pointCount; ++i)
            n.points.push_back({toVec(wm.points[i]), toVec(wm.normal), wm.separations[i]});
    }
    pending_.push_back(std::move(n));
}

void Physics2D::touchEnded(b2Fixture* fa, b2Fixture* fb) {
    std::uint64_t ia = idOf(fa), ib = idOf(fb);
    auto it = touching_.find({std::min(ia, ib), std::max(ia, ib)});
    // The pair is forgotten when its last touching shapes part, and the next touch is then told
    // again. A pair that is not listed is ignored.
    if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
}

void Physics2D::forgetKinematicPairs(b2Fixture* f) {
    // Erasing keeps the remaining pairs in order, which the binary searches in kinematicPass()
    // depend on.
    std::erase_if(kinematicTouching_, [&](const FixturePair& key) {
        if (key.first != f && key.second != f) return false;
        touchEnded(key.first, key.second);
        return true;
    });
}

int Physics2D::shapeIndex(b2Fixture* f) const {
    const Collider2D* c = colliderOf(f);
    if (!c) return -1;
    const auto& fixtures = c->runtime_->fixtures;
    // Places follow the order in which the shapes were built, leaving out skipped ones.
    return static_cast<int>(std::find(fixtures.begin(), fixtures.end(), f) - fixtures.begin());
}

void Physics2D::kinematicPass() {
    // Box2D makes no contacts between bodies that are both non-dynamic; look for those touches here,
    // among the pairs whose bounds overlap.
    struct Began {
        std::array<std::uint64_t, 4> order;
        b2Fixture* a;
        b2Fixture* b;
        b2Manifold manifold;
    };
    std::vector<Began> began;
    auto& now = kinematicNow_;
    now.clear();
    for (const FixturePair& key : kinematicPairs_->update(*world_)) {
        // Copies, because touchingPair() may swap them to suit the manifold, while the key must
        // keep its own order to be found again in the next pass.
        b2Fixture* a = key.first;
        b2Fixture* b = key.second;
        b2Manifold m;
        if (!touchingPair(a, b, m)) continue;
        now.push_back(key);
        if (std::binary_search(kinematicTouching_.begin(), kinematicTouching_.end(), key)) continue;
        // New touches are told in a fixed order: by the colliders' ids (the order they entered the
        // simulation), then by their shapes' places.
        std::uint64_t ia = idOf(a), ib = idOf(b);
        auto sa = static_cast<std::uint64_t>(shapeIndex(a)), sb = static_cast<std::uint64_t>(shapeIndex(b));
        // Only the sort key is put in id order; a and b stay as the manifold needs them. Fixture
        // addresses, by which the pairs are ordered, can differ from run to run, so they would
        // give no fixed order.
        if (ib < ia) {
            std::swap(ia, ib);
            std::swap(sa, sb);
        }
        began.push_back({{ia, ib, sa, sb}, a, b, m});
    }
    // Sorted for the search below and, after the swap at the end, for the one in the next pass.
    std::sort(now.begin(), now.end());
    std::sort(began.begin(), began.end(), [](const Began& x, const Began& y) { return x.order < y.order; });
    for (Began& t : began) touchBegan(t.a, t.b, &t.manifold);
    // Touches that ended, after those that began (a collider pair touching through another shape
    // meanwhile hears nothing new).
    for (const FixturePair& key : kinematicTouching_)
        if (!std::binary_search(now.begin(), now.end(), key)) touchEnded(key.first, key.second);
    kinematicTouching_.swap(now);
}

void Physics2D::deliver() {
    if (pending_.empty()) return;
    // Moved out first, so that pending_ can take new notices while handlers run and this loop is
    // not disturbed.
    auto notices = std::move(pending_);
    pending_.clear();
    for (Notice& n : notices) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider2D>& selfRef = side == 0 ? n.a : n.b;
            const Ref<Collider2D>& otherRef = side == 0 ? n.b : n.a;
            const Ref<Rigidbody2D>& selfRb = side == 0 ? n.rbA : n.rbB;
            const Ref<Rigidbody2D>& otherRb = side == 0 ? n.rbB : n.rbA;
            Collider2D* self = selfRef.get();
            Collider2D* other = otherRef.get();
            // Resolved anew for each side, since a handler on the first side may have destroyed
            // either collider.
            if (!self || !other) continue;
            auto listeners = listenersOf(*self, selfRb.get());
            if (n.trigger) {
                for (GameObject* obj : listeners)
                    sendTo(obj, [&](Component& c) { c.onTriggerEnter2D(*other); });
                continue;
            }
            Collision2D col;
            Rigidbody2D* orb = otherRb.get();
            col.gameObject = orb ? orb->gameObject().ref() : other->gameObject().ref();
            col.collider = otherRef;
            col.otherCollider = selfRef;
            col.rigidbody = otherRb;
            col.otherRigidbody = selfRb;
            // The stored normal points from a to b. If a lands on top of b it is (0, -1): a hears
            // (0, 1), the upward normal of b's surface, and b hears (0, -1).
            float sign = side == 0 ? -1.0f : 1.0f;  // towards the receiver
            for (const ContactPoint2D& p : n.points)
                col.contacts.push_back({p.point, p.normal * sign, p.separation});
            // If a falls at (0, -5) onto a resting b, a hears (0, 5) and b hears (0, -5).
            col.relativeVelocity = side == 0 ? n.velocityB - n.velocityA : n.velocityA - n.velocityB;
            for (GameObject* obj : listeners) sendTo(obj, [&](Component& c) { c.onCollisionEnter2D(col); });
        }
    }
}

// Moves ------------------------------------------------------------------------------------------

void Physics2D::moveQueued(Rigidbody2D& rb) {
    auto& m = *rb.move_;
    // Further calls before the step find the rigidbody already listed; a second entry would make
    // startMoves() hold the move's velocity as if it were the body's own.
    if (m.queued) return;
    m.queued = true;
    moving_.push_back(&rb);
}

void Physics2D::startMoves(float dt) {
    for (Rigidbody2D* rb : moving_) {
        b2Body* body = *rb->body_;
        auto& m = *rb->move_;
        // The body's own velocity is set aside for endMoves(), since the one set below serves a
        // single step.
        m.heldVelocity = toVec(body->GetLinearVelocity());
        m.heldAngularVelocity = body->GetAngularVelocity();
        b2Vec2 shift = b2Vec2(m.target.x, m.target.y) - body->GetPosition();
        // Takes the shorter way round: from 170 to -170 degrees is a turn of +20, not -340.
        float turn = std::remainder(m.targetAngle - body->GetAngle(), 2 * kPi);
        // Box2D moves nothing farther than b2_maxTranslation or b2_maxRotation in a step: such a
        // move is a jump, as a move of the transform is.
        bool jumpPosition = m.position && shift.LengthSquared() > 0.99f * b2_maxTranslationSquared;
        bool jumpAngle = m.angle && turn * turn > 0.99f * b2_maxRotationSquared;
        if (jumpPosition || jumpAngle) {
            // Only the part that is too far jumps. A long shift with a small turn jumps in
            // position and still turns by velocity.
            b2Vec2 p = jumpPosition ? b2Vec2(m.target.x, m.target.y) : body->GetPosition();
            body->SetTransform(p, jumpAngle ? body->GetAngle() + turn : body->GetAngle());
            bodyJumped(*body);
            // With the flag cleared no velocity is set for that part, and endMoves() has nothing
            // to restore.
            m.position = m.position && !jumpPosition;
            m.angle = m.angle && !jumpAngle;
        }
        // The speed that covers the shift in exactly one step: 0.1 units with dt = 0.02 needs 5
        // units per second.
        if (m.position) body->SetLinearVelocity((1.0f / dt) * shift);
        if (m.angle) body->SetAngularVelocity(turn / dt);
        // A sleeping body would ignore the move, and a velocity of zero does not wake it.
        body->SetAwake(true);
    }
}

void Physics2D::endMoves() {
    for (Rigidbody2D* rb : moving_) {
        b2Body* body = *rb->body_;
        auto& m = *rb->move_;
        if (m.position) body->SetLinearVelocity({m.heldVelocity.x, m.heldVelocity.y});
        if (m.angle) body->SetAngularVelocity(m.heldAngularVelocity);
        // Also clears `queued`, so the next move can be listed again.
        m = {};
    }
    moving_.clear();
}

void Physics2D::shapesMoved() {
    kinematicPassDue_ = true;
    kinematicPairs_->invalidate();
}

void Physics2D::bodyJumped(const b2Body& body) {
    kinematicPassDue_ = true;
    // A kinematic shape's bounds are brought up to date every pass; a static one's only afresh.
    if (body.GetType() == b2_staticBody) kinematicPairs_->invalidate();
}

bool Physics2D::kinematicBodyMoves() const {
    for (Rigidbody2D* rb : bodies_) {
        const b2Body* b = *rb->body_;
        if (b->GetType() != b2_kinematicBody || !b->IsEnabled() || !b->IsAwake()) continue;
        const b2Vec2 v = b->GetLinearVelocity();
        // Compared with exact zero, so that even the slowest movement makes the pass run.
        if (v.x != 0 || v.y != 0 || b->GetAngularVelocity() != 0) return true;
    }
    return false;
}

double Physics2D::secondsUntilWork() const {
    // A queued move is work even for a sleeping body, because startMoves() will wake it.
    if (!moving_.empty()) return 0;
    for (const Rigidbody2D* rb : bodies_) {
        const b2Body* b = *rb->body_;
        if (b && b->GetType() != b2_staticBody && b->IsEnabled() && b->IsAwake()) return 0;
    }
    return kNoWork;
}

void Physics2D::fixedStep(float dt) {
    syncTransforms();
    startMoves(dt);
    // Touches among non-dynamic bodies change only when one of them moves in the step (kinematic
    // bodies move by their velocity, which the step does not change) or was moved, made or
    // switched outside it; otherwise the pass would find exactly the pairs it found last time.
    const bool passDue = kinematicPassDue_ || kinematicBodyMoves();
    // Cleared before any handler runs, so a change made in deliver() requests the pass of the next
    // step. passDue itself is worked out between startMoves() and endMoves(), while the velocities
    // of queued moves are in place.
    kinematicPassDue_ = false;
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    endMoves();
    writeBack();
    if (passDue) kinematicPass();
    // Last, so that handlers find the transforms at their new poses and can add or destroy bodies
    // while the world is not stepping.
    deliver();
}

void Physics2D::objectDestroyed(GameObject& object) {
    // Colliders go first; otherwise removeBody() would attach them to another body just before
    // they are removed.
    for (Collider2D* c : object.getComponents<Collider2D>()) removeCollider(*c);
    for (Rigidbody2D* rb : object.getComponents<Rigidbody2D>()) removeBody(*rb);
}

// Queries ----------------------------------------------------------------------------------------

std::vector<Collider2D*> Physics2D::collidersAt(Vec2 point) {
    syncTransforms();
    std::vector<Collider2D*> out;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return out;
    b2Vec2 p(point.x, point.y);
    b2AABB box;
    // The tiny box only gathers fixtures whose bounds are near the point; TestPoint below decides.
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    FixtureQuery q;
    world_->QueryAABB(&q, box);
    for (b2Fixture* f : q.found) {
        if (!f->TestPoint(p)) continue;
        Collider2D* c = colliderOf(f);
        // A collider made of several shapes may contain the point more than once but is listed
        // once.
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    // Lowest z first, and at equal z the collider that entered the simulation earlier.
    // overlapPoint() returns the front of this list.
    std::stable_sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za < zb;
        return a->runtime_->id < b->runtime_->id;
    });
    return out;
}

Collider2D* Physics2D::overlapPoint(Vec2 point) {
    auto all = collidersAt(point);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 point) {
    return collidersAt(point);
}

std::optional<RaycastHit2D> Physics2D::raycast(Vec2 origin, Vec2 direction, float distance) {
    syncTransforms();
    Vec2 dir = direction.normalized();
    // Box2D needs a ray of some length with finite ends. The negated comparison turns away a NaN
    // distance as well.
    if (dir.sqrLength() == 0 || !(distance > 1e-6f) || !std::isfinite(distance) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return std::nullopt;
    b2Vec2 p1(origin.x, origin.y);
    b2Vec2 p2(origin.x + dir.x * distance, origin.y + dir.y * distance);
    ClosestRay ray;
    world_->RayCast(&ray, p1, p2);
    if (!ray.fixture) return std::nullopt;
    RaycastHit2D hit;
    hit.collider = colliderOf(ray.fixture);
    if (!hit.collider) return std::nullopt;
    hit.point = toVec(ray.point);
    hit.normal = toVec(ray.normal);
    hit.fraction = ray.fraction;
    // The direction has unit length, so the fraction scales directly: 0.25 of a ray 10 long is a
    // hit at 2.5.
    hit.distance = ray.fraction * distance;
    return hit;
}

}  // namespace engine
