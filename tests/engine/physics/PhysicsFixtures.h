#pragma once
// Small scenes for the physics tests: balls, tile walls, boxes and a component that records what
// it hears.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/Tilemap.h"
#include "support/TestEngine.h"

namespace physics_test {

using namespace engine;

/// Records every notice its object hears, as plain values.
class Recorder : public ComponentOf<Recorder> {
  public:
    struct Hit {
        std::string otherObject;
        Collider2D* other = nullptr;
        Collider2D* own = nullptr;
        Rigidbody2D* otherBody = nullptr;
        std::vector<ContactPoint2D> contacts;
        Vec2 relativeVelocity;
        Vec2 ownPositionAtNotice;  // the transform when the notice arrived
        Vec2 ownBodyAtNotice;      // the body when the notice arrived
        Vec2 ownVelocityAtNotice;
    };
    std::vector<Hit> hits;
    std::vector<Collider2D*> triggers;

    void onCollisionEnter2D(const Collision2D& c) override {
        Rigidbody2D* own = gameObject().getComponent<Rigidbody2D>();
        hits.push_back({c.gameObject ? c.gameObject->name() : "", c.collider.get(), c.otherCollider.get(),
                        c.rigidbody.get(), c.contacts, c.relativeVelocity, transform().position().xy(),
                        own ? own->position() : Vec2{}, own ? own->velocity() : Vec2{}});
    }
    void onTriggerEnter2D(Collider2D& other) override { triggers.push_back(&other); }
};

inline std::shared_ptr<Tile> wallTile() {
    auto t = std::make_shared<Tile>();
    t->name = "Wall";
    return t;
}

/// A tile map with a collider; cells are 1 unit, the map's origin at the world origin.
inline GameObject& tileWall(Engine& e, const std::vector<Vec3i>& cells, const std::string& name = "TileMap 1",
                            bool trigger = false) {
    GameObject& o = e.createObject(name);
    auto& map = o.addComponent<Tilemap>();
    auto tile = wallTile();
    for (Vec3i c : cells) map.setTile(c, tile);
    auto& col = o.addComponent<TilemapCollider2D>();
    col.setIsTrigger(trigger);
    return o;
}

/// Cells x = column, y = from .. to.
inline std::vector<Vec3i> column(int x, int from, int to) {
    std::vector<Vec3i> out;
    for (int y = from; y <= to; ++y) out.push_back({x, y, 0});
    return out;
}

inline std::vector<Vec3i> row(int y, int from, int to) {
    std::vector<Vec3i> out;
    for (int x = from; x <= to; ++x) out.push_back({x, y, 0});
    return out;
}

/// A frictionless dynamic ball.
inline Rigidbody2D& ball(Engine& e, Vec2 at, float radius = 0.5f, float bounciness = 1.0f,
                         const std::string& name = "Ball") {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    auto& c = o.addComponent<CircleCollider2D>();
    c.setRadius(radius);
    c.setSharedMaterial(PhysicsMaterial2D{0.0f, bounciness});
    return rb;
}

/// A static box collider (no rigidbody).
inline BoxCollider2D& staticBox(Engine& e, Vec2 at, Vec2 size, const std::string& name = "Box") {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    auto& b = o.addComponent<BoxCollider2D>();
    b.setSize(size);
    return b;
}

/// Runs exactly n physics steps (one per frame of 0.02 s).
inline void steps(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(Time::kFixedStep);
}

}  // namespace physics_test
