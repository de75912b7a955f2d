#pragma once
// The engine's 2D world rebuilt in a bare b2World, for comparing the engine's physics with Box2D
// alone (a test of trajectories and the physics overhead bench share it).
//
// Every body and collider the engine has in its simulation is copied, object by object in creation
// order: the same body types, poses, velocities, damping, flags and masses, the same shapes (a tile
// map's merged rectangles included, placed on their body with the same arithmetic as the engine),
// surfaces and sensors. Stepped with the engine's step and iterations, a world without game code
// acting on it must move exactly as the engine's does.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace testing_support {

class Box2DMirror {
  public:
    static constexpr int kVelocityIterations = 8;  // as the engine steps its world
    static constexpr int kPositionIterations = 3;

    explicit Box2DMirror(engine::Engine& e) {
        using namespace engine;
        for (GameObject* o : e.allObjects())
            for (Rigidbody2D* rb : o->getComponents<Rigidbody2D>())
                if (rb->inSimulation()) bodyFor(*rb);
        for (GameObject* o : e.allObjects())
            for (Collider2D* c : o->getComponents<Collider2D>()) {
                if (!c->inSimulation()) continue;
                b2Body* body = nullptr;
                if (Rigidbody2D* rb = c->attachedRigidbody()) {
                    body = bodyFor(*rb);
                } else {
                    b2BodyDef def;
                    def.position = {o->transform().position().x, o->transform().position().y};
                    def.angle = angleOf(*o);
                    body = world_.CreateBody(&def);
                    ++bodyCount_;
                }
                addShapes(*c, *body);
            }
        for (auto& [rb, body] : made_) {
            if (body->GetType() != b2_dynamicBody) continue;
            // The mass asked for, with the inertia the shapes imply scaled to it.
            b2MassData md;
            body->GetMassData(&md);
            const float scale = md.mass > 0 ? rb->mass() / md.mass : 0;
            const float c2 = b2Dot(md.center, md.center);
            md.I = (md.I - md.mass * c2) * scale + rb->mass() * c2;
            md.mass = rb->mass();
            body->SetMassData(&md);
        }
    }
    Box2DMirror(const Box2DMirror&) = delete;
    Box2DMirror& operator=(const Box2DMirror&) = delete;

    b2World& world() { return world_; }
    int bodyCount() const { return bodyCount_; }
    /// The mirror of an engine body, or null.
    b2Body* body(const engine::Rigidbody2D& rb) const {
        for (auto& [from, to] : made_)
            if (from == &rb) return to;
        return nullptr;
    }
    void step(float dt) { world_.Step(dt, kVelocityIterations, kPositionIterations); }

  private:
    static b2BodyType typeOf(engine::RigidbodyType2D t) {
        using engine::RigidbodyType2D;
        return t == RigidbodyType2D::Dynamic     ? b2_dynamicBody
               : t == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                 : b2_staticBody;
    }

    static float angleOf(const engine::GameObject& o) {
        engine::Vec3 r = o.transform().rotation() * engine::Vec3{1, 0, 0};
        return std::atan2(r.y, r.x);
    }

    b2Body* bodyFor(const engine::Rigidbody2D& rb) {
        if (b2Body* b = body(rb)) return b;
        const engine::GameObject& o = rb.gameObject();
        b2BodyDef def;
        def.type = typeOf(rb.bodyType());
        def.position = {o.transform().position().x, o.transform().position().y};
        def.angle = angleOf(o);
        def.linearVelocity = {rb.velocity().x, rb.velocity().y};
        def.angularVelocity = rb.freezeRotation() ? 0.0f : rb.angularVelocity() * engine::kDeg2Rad;
        def.linearDamping = rb.drag();
        def.angularDamping = rb.angularDrag();
        def.gravityScale = rb.gravityScale();
        def.fixedRotation = rb.freezeRotation();
        def.bullet = rb.continuousCollision();
        def.enabled = rb.simulated();
        b2Body* b = world_.CreateBody(&def);
        made_.emplace_back(&rb, b);
        ++bodyCount_;
        return b;
    }

    void addShapes(const engine::Collider2D& c, b2Body& body) {
        std::vector<engine::ColliderShape> shapes;
        c.shapes(shapes);
        // The object's local units in the body's, as one affine map.
        const engine::Mat4 m = c.transform().localToWorld();
        const b2Transform& x = body.GetTransform();
        const float a = m.at(0, 0), b = m.at(0, 1), cc = m.at(1, 0), d = m.at(1, 1);
        const float tx = m.at(0, 3) - x.p.x, ty = m.at(1, 3) - x.p.y;
        const float cs = x.q.c, sn = x.q.s;
        const float l[6] = {cs * a + sn * cc, cs * b + sn * d,   -sn * a + cs * cc,
                            -sn * b + cs * d, cs * tx + sn * ty, -sn * tx + cs * ty};
        auto local = [&](engine::Vec2 p) {
            return b2Vec2(l[0] * p.x + l[1] * p.y + l[4], l[2] * p.x + l[3] * p.y + l[5]);
        };
        const float scale =
            std::max(std::sqrt(l[0] * l[0] + l[2] * l[2]), std::sqrt(l[1] * l[1] + l[3] * l[3]));
        const engine::PhysicsMaterial2D mat = c.effectiveMaterial();
        b2FixtureDef def;
        def.friction = std::max(0.0f, mat.friction);
        def.restitution = std::max(0.0f, mat.bounciness);
        def.isSensor = c.isTrigger();
        def.density = c.isTrigger() ? 0.0f : 1.0f;
        for (const engine::ColliderShape& s : shapes) {
            if (s.kind == engine::ColliderShape::Kind::Circle) {
                b2CircleShape circle;
                circle.m_p = local(s.center);
                circle.m_radius = s.radius * scale;
                def.shape = &circle;
                body.CreateFixture(&def);
            } else {
                b2Vec2 pts[4];
                for (size_t i = 0; i < 4; ++i) pts[i] = local(s.corners[i]);
                b2PolygonShape poly;
                poly.Set(pts, 4);
                def.shape = &poly;
                body.CreateFixture(&def);
            }
        }
    }

    b2World world_{b2Vec2(0, 0)};
    std::vector<std::pair<const engine::Rigidbody2D*, b2Body*>> made_;
    int bodyCount_ = 0;
};

}  // namespace testing_support
