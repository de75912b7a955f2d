// The engine adds bookkeeping around Box2D (transforms pushed in and written back, shapes placed on
// their bodies, touches among kinematic bodies) but must not change how the world moves: stepped
// side by side with the same world in Box2D alone, every body keeps exactly the same pose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PhysicsFixtures.h"
#include "support/Box2DMirror.h"

using namespace engine;
using namespace physics_test;

namespace {

struct Pose {
    float x, y, angle;
    bool operator==(const Pose& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

/// A board like the game's: a frame of tile walls under a turned and scaled grid, a turned static
/// box, a trigger, pieces that rebound (one of them free to spin) and kinematic bars, one moving
/// and turning, one at rest.
struct Board {
    testing_support::TestEngine t;
    std::vector<Rigidbody2D*> bodies;

    Board() {
        GameObject& grid = t->createObject("Grid");
        grid.transform().setPosition({-6.25f, -8.5f, 0});
        grid.transform().setEulerAngles({0, 0, 7});
        grid.transform().setLocalScale({1.25f, 1.25f, 1});
        GameObject& walls = tileWall(*t, {}, "TileMap 1");
        walls.setParent(&grid, false);
        auto* map = walls.getComponent<Tilemap>();
        for (auto cells : {row(0, 0, 10), row(14, 0, 10), column(0, 1, 13), column(10, 1, 13), row(7, 3, 5)})
            for (Vec3i c : cells) map->setTile(c, wallTile());
        staticBox(*t, {2, 2}, {1.5f, 0.5f}).transform().setEulerAngles({0, 0, 30});
        GameObject& pocket = t->createObject("Pocket");
        pocket.transform().setPosition({-2, 4, 0});
        pocket.addComponent<CircleCollider2D>().setIsTrigger(true);

        Rigidbody2D& striker = ball(*t, {0, -4}, 0.3f, 0.8f, "Striker");
        striker.setFreezeRotation(true);
        striker.setDrag(1.5f);
        striker.setContinuousCollision(true);
        Rigidbody2D& coin = ball(*t, {1, 1}, 0.3f, 0.8f, "Coin");
        coin.setDrag(1.5f);
        coin.gameObject().getComponent<Collider2D>()->setSharedMaterial(PhysicsMaterial2D{0.3f, 0.5f});
        bodies = {&striker, &coin};
        for (int i = 0; i < 2; ++i) {
            GameObject& bar = t->createObject("Bar " + std::to_string(i));
            bar.transform().setPosition({i ? 2.5f : -2.5f, i ? -1.0f : 6.0f, 0});
            auto& rb = bar.addComponent<Rigidbody2D>();
            rb.setBodyType(RigidbodyType2D::Kinematic);
            bar.addComponent<BoxCollider2D>().setSize({1.5f, 0.4f});
            if (i == 0) {
                rb.setVelocity({0.75f, 0});
                rb.setAngularVelocity(20);
            }
            bodies.push_back(&rb);
        }
    }
};

Pose poseIn(const Rigidbody2D& rb) {
    return {rb.position().x, rb.position().y, rb.rotation()};
}

Pose poseIn(const b2Body& b) {
    return {b.GetPosition().x, b.GetPosition().y, b.GetAngle() * kRad2Deg};
}

TEST(Trajectory, EngineMovesTheWorldExactlyAsBox2DAlone) {
    Board board;
    Physics2D& physics = board.t->require<Physics2D>();
    physics.syncTransforms();
    testing_support::Box2DMirror bare(*board.t);
    ASSERT_EQ(static_cast<size_t>(bare.bodyCount()), physics.bodyCount());
    bare.body(*board.bodies[2])->SetAngularVelocity(20 * kDeg2Rad);  // as the engine was told

    // Three shots of the striker, each followed by four seconds of rebounds.
    const Vec2 pushes[] = {{-2.5f, 9.0f}, {6.0f, 3.0f}, {-1.0f, -7.0f}};
    int compared = 0;
    for (Vec2 push : pushes) {
        board.bodies[0]->addForce(push, ForceMode2D::Impulse);
        bare.body(*board.bodies[0])->ApplyLinearImpulseToCenter({push.x, push.y}, true);
        for (int step = 0; step < 200; ++step) {
            physics.fixedStep(Time::kFixedStep);
            bare.step(Time::kFixedStep);
            for (Rigidbody2D* rb : board.bodies) {
                ASSERT_EQ(poseIn(*rb), poseIn(*bare.body(*rb)))
                    << rb->gameObject().name() << " after step " << step;
                ++compared;
            }
        }
    }
    EXPECT_GT(Vec2::distance(board.bodies[1]->position(), {1, 1}), 0.5f) << "the striker hit the coin";
    EXPECT_EQ(compared, 3 * 200 * 4);
}

}  // namespace
