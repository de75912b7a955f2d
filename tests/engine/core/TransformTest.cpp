// Transforms: world and local placement through parents, Euler angles in degrees.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{0, 0, 90}, Vec3{0, 0, 270}, Vec3{30, 45, 60}, Vec3{0, 180, 0},
                   Vec3{10, 20, 350}, Vec3{80, 0, 15}}) {
        Vec3 back = Quat::euler(e).eulerAngles();
        // Equal rotations, whichever Euler triple comes back.
        Vec3 p{0.3f, -1.2f, 0.7f};
        expectNear(Quat::euler(back) * p, Quat::euler(e) * p);
    }
    expectNear(Quat::euler(0, 0, 90).eulerAngles(), {0, 0, 90});
    expectNear(Quat::euler(0, 0, -90).eulerAngles(), {0, 0, 270});
    expectNear(Quat::euler(0, 0, 90) * Vec3{1, 0, 0}, {0, 1, 0});
}

TEST(Transform, ChildFollowsParentScaleRotationPosition) {
    testing_support::TestEngine t;
    auto& grid = t->createObject("Grid");
    auto& map = t->createObject("TileMap 1", &grid);
    map.transform().setLocalPosition({2, 0, 0});
    // Scale, then rotation, then position, as the level loader does.
    grid.transform().setLocalScale({0.5f, 0.5f, 1});
    grid.transform().setEulerAngles({0, 0, 90});
    grid.transform().setPosition({10, 0, 0});
    expectNear(map.transform().position(), {10, 1, 0});
    expectNear(map.transform().lossyScale(), {0.5f, 0.5f, 1});
    expectNear(map.transform().eulerAngles(), {0, 0, 90});

    map.transform().setPosition({0, 0, 0});
    expectNear(map.transform().position(), {0, 0, 0});
    expectNear(grid.transform().inverseTransformPoint({0, 0, 0}), map.transform().localPosition());

    // Reparenting keeps the world placement by default, or the local values when asked.
    map.setParent(nullptr);
    expectNear(map.transform().position(), {0, 0, 0});
    expectNear(map.transform().localScale(), {0.5f, 0.5f, 1});
    map.setParent(&grid, false);
    expectNear(map.transform().localPosition(), {0, 0, 0});
    expectNear(map.transform().position(), {10, 0, 0});
}

TEST(Transform, RotatedObjectMovesAlongItsOwnAxis) {
    testing_support::TestEngine t;
    auto& o = t->createObject("Obstacle");
    o.transform().setEulerAngles({0, 0, 90});
    o.transform().translate(o.transform().right() * 2);
    expectNear(o.transform().position(), {0, 2, 0});
    auto version = o.transform().version();
    o.transform().setLocalPosition({1, 1, 0});
    EXPECT_GT(o.transform().version(), version);
}

TEST(Transform, ParentingUnderOwnChildIsRefused) {
    testing_support::TestEngine t;
    auto& a = t->createObject("A");
    auto& b = t->createObject("B", &a);
    b.setParent(&b);
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(t->log().contains("Cannot parent"));
}
