// Queries: the colliders under a point (as the input hit test of sprite buttons uses them) and rays.
#include <gtest/gtest.h>

#include "PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

TEST(Queries, OverlapPointPrefersTheNearestAndSkipsWhatIsOff) {
    testing_support::TestEngine t;
    Physics2D& physics = t->require<Physics2D>();
    BoxCollider2D& back = staticBox(*t, {0, 0}, {4, 4}, "Back");
    BoxCollider2D& front = staticBox(*t, {1, 0}, {2, 2}, "Front");
    front.transform().setPosition({1, 0, -1});
    GameObject& trigger = t->createObject("Button");
    trigger.transform().setPosition({0, 0, 5});
    auto& button = trigger.addComponent<CircleCollider2D>();
    button.setIsTrigger(true);

    EXPECT_EQ(physics.overlapPoint({0.5f, 0}), &front);
    EXPECT_EQ(physics.overlapPointAll({0.5f, 0}), (std::vector<Collider2D*>{&front, &back, &button}));
    EXPECT_EQ(physics.overlapPoint({-1.5f, 1.5f}), &back);
    EXPECT_EQ(physics.overlapPoint({5, 5}), nullptr);

    front.setEnabled(false);
    EXPECT_EQ(physics.overlapPoint({0.5f, 0}), &back);
    back.gameObject().setActive(false);
    EXPECT_EQ(physics.overlapPoint({0.2f, 0}), &button) << "triggers count as hits";
    EXPECT_TRUE(button.overlapPoint({0.2f, 0}));
    EXPECT_FALSE(button.overlapPoint({0.6f, 0}));
    EXPECT_FALSE(front.overlapPoint({0.5f, 0})) << "a collider switched off is never hit";
}

TEST(Queries, RaycastFindsTheFirstCollider) {
    testing_support::TestEngine t;
    Physics2D& physics = t->require<Physics2D>();
    BoxCollider2D& near = staticBox(*t, {5, 0}, {2, 2}, "Near");
    staticBox(*t, {9, 0}, {2, 2}, "Far");

    auto hit = physics.raycast({0, 0}, {2, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &near);
    EXPECT_NEAR(hit->point.x, 4.0f, 0.02f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit->distance, 4.0f, 0.02f);

    EXPECT_FALSE(physics.raycast({0, 0}, {1, 0}, 3.0f).has_value()) << "too short";
    EXPECT_FALSE(physics.raycast({0, 0}, {0, 1}).has_value()) << "nothing that way";
    EXPECT_FALSE(physics.raycast({0, 0}, {0, 0}).has_value()) << "no direction";
}

}  // namespace
