// Kinematic moves: movePosition / moveRotation reach their target in the next step through a
// velocity that lasts one step, so that a moving bar hits what it meets with its real speed.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixtures.h"

using namespace physics_test;

namespace {

/// Drives its kinematic body along x at a fixed speed each physics step, either through
/// movePosition or by moving the transform (a jump the physics sees with zero velocity).
class Slider : public ComponentOf<Slider> {
  public:
    float speed = 0;
    bool throughMove = true;
    void fixedUpdate() override {
        float dx = speed * engine().time().deltaTime;
        auto* rb = gameObject().getComponent<Rigidbody2D>();
        if (throughMove)
            rb->movePosition(rb->position() + Vec2{dx, 0});
        else
            transform().translate({dx, 0, 0});
    }
};

Rigidbody2D& kinematicBar(Engine& e, Vec2 at) {
    GameObject& o = e.createObject("Bar");
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.setBodyType(RigidbodyType2D::Kinematic);
    auto& box = o.addComponent<BoxCollider2D>();
    box.setSize({0.4f, 3});
    box.setSharedMaterial(PhysicsMaterial2D{0.0f, 1.0f});
    return rb;
}

}  // namespace

TEST(Moves, ReachTheTargetInOneStepAndLeaveNoVelocityBehind) {
    struct Case {
        Vec2 target;
        float fromDegrees, toDegrees, turned;  // `turned`: the way the body went, the short one
    } cases[] = {
        {{1.5f, -2}, 0, 90, 90},
        {{0, 0}, 170, -170, 20},  // across the half turn: 20 degrees on, not 340 back
        {{-0.01f, 0.02f}, -90, -135, -45},
        {{40, 0}, 10, 10, 0},  // 2000 units per second for one step: still exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target.x) + "," + std::to_string(c.target.y));
        testing_support::TestEngine t;
        auto& rb = kinematicBar(*t, {0, 0});
        rb.transform().setEulerAngles({0, 0, c.fromDegrees});
        steps(*t, 1);
        rb.movePosition(c.target);
        rb.moveRotation(c.toDegrees);
        // Nothing moves before the step.
        EXPECT_NEAR(rb.transform().position().x, 0, 1e-6f);
        float before = rb.rotation();
        steps(*t, 1);
        EXPECT_NEAR(rb.position().x, c.target.x, 1e-4f * (1 + std::fabs(c.target.x)));
        EXPECT_NEAR(rb.position().y, c.target.y, 1e-4f);
        EXPECT_NEAR(rb.transform().position().x, c.target.x, 1e-4f * (1 + std::fabs(c.target.x)));
        EXPECT_NEAR(std::remainder(rb.rotation() - before, 360.0f), c.turned, 1e-3f);
        EXPECT_NEAR(std::remainder(rb.rotation() - c.toDegrees, 360.0f), 0, 1e-3f);
        // The velocity of the move lasted one step only.
        EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
        EXPECT_EQ(rb.angularVelocity(), 0);
        Vec2 rest = rb.position();
        steps(*t, 3);
        EXPECT_EQ(rb.position(), rest);
    }
}

TEST(Moves, LastCallBeforeAStepWinsAndAnOwnVelocityStays) {
    testing_support::TestEngine t;
    auto& rb = kinematicBar(*t, {0, 0});
    rb.setVelocity({1, 0});  // a kinematic body that also drifts on its own velocity
    rb.movePosition({5, 5});
    rb.movePosition({0.5f, 0});
    steps(*t, 1);
    EXPECT_NEAR(rb.position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(rb.position().y, 0, 1e-5f);
    EXPECT_EQ(rb.velocity(), (Vec2{1, 0}));
    steps(*t, 1);
    EXPECT_NEAR(rb.position().x, 0.52f, 1e-5f);
}

TEST(Moves, StaticOrUnsimulatedBodiesAreSetAtOnceAndBadValuesRefused) {
    testing_support::TestEngine t;
    auto& still = kinematicBar(*t, {0, 0});
    still.setBodyType(RigidbodyType2D::Static);
    still.movePosition({2, 3});
    EXPECT_EQ(still.transform().position().xy(), (Vec2{2, 3}));
    auto& off = kinematicBar(*t, {0, 0});
    off.setEnabled(false);
    off.moveRotation(45);
    EXPECT_NEAR(off.transform().eulerAngles().z, 45, 1e-4f);

    auto& bar = kinematicBar(*t, {1, 1});
    bar.movePosition({NAN, 0});
    bar.moveRotation(INFINITY);
    steps(*t, 1);
    EXPECT_EQ(bar.position(), (Vec2{1, 1}));
    EXPECT_TRUE(t->log().contains("ignoring a move to a position that is not finite"));
    EXPECT_TRUE(t->log().contains("ignoring a turn to an angle that is not finite"));
}

TEST(Moves, BodyDestroyedWithAMovePendingIsForgotten) {
    testing_support::TestEngine t;
    auto& bar = kinematicBar(*t, {0, 0});
    auto& other = kinematicBar(*t, {5, 0});
    bar.movePosition({1, 0});
    other.movePosition({6, 0});
    t->destroy(bar.gameObject());
    steps(*t, 1);  // the destroyed body's move must not reach the world
    EXPECT_NEAR(other.position().x, 6, 1e-5f);
}

TEST(Moves, ABallHitByAMovingBarLeavesFasterThanItCame) {
    // A ball rolls at 2 units/s into a bar that comes at it at 3 units/s; perfectly bouncy, no
    // friction. Off a wall moving at u the ball leaves at 2u - v: 8 units/s. A bar that jumps
    // through its transform hits like a standing wall and the ball leaves at about its own speed.
    struct Case {
        bool throughMove;
        float leastSpeed, mostSpeed;
    } cases[] = {{true, 7.5f, 8.5f}, {false, 1.5f, 2.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throughMove ? "movePosition" : "transform");
        testing_support::TestEngine t;
        auto& bar = kinematicBar(*t, {-3, 0});
        auto& slider = bar.gameObject().addComponent<Slider>();
        slider.speed = 3;
        slider.throughMove = c.throughMove;
        auto& b = ball(*t, {0, 0}, 0.3f, 1.0f);
        b.setVelocity({-2, 0});
        float speed = 0;
        for (int i = 0; i < 100 && speed <= 0; ++i) {
            steps(*t, 1);
            speed = b.velocity().x;
        }
        steps(*t, 2);
        EXPECT_GT(b.velocity().x, c.leastSpeed);
        EXPECT_LT(b.velocity().x, c.mostSpeed);
    }
}
