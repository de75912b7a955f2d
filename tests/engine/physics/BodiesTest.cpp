// Bodies: forces, the two-way sync of bodies and transforms, which body carries a collider, and
// bodies coming and going with their components.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

struct ForceCase {
    const char* name;
    float mass;
    float colliderRadius;
    float degrees;  // the body's turn, for relative forces
    bool relative;
    ForceMode2D mode;
    Vec2 force;
    Vec2 expected;  // velocity after one step
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class Force : public ::testing::TestWithParam<ForceCase> {};

TEST_P(Force, ChangesVelocityOnceByForceTimesStepOverMass) {
    const ForceCase& c = GetParam();
    testing_support::TestEngine t;
    Rigidbody2D& rb = ball(*t, {0, 0}, c.colliderRadius);
    rb.transform().setEulerAngles({0, 0, c.degrees});
    rb.setMass(c.mass);
    rb.setFreezeRotation(true);
    if (c.relative)
        rb.addRelativeForce(c.force, c.mode);
    else
        rb.addForce(c.force, c.mode);

    steps(*t, 1);
    EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, c.expected.y, 1e-3f);
    steps(*t, 3);
    EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-3f) << "a force acts for one step only";
    EXPECT_NEAR(rb.velocity().y, c.expected.y, 1e-3f);
    EXPECT_NEAR(rb.transform().position().x, c.expected.x * 0.08f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Force,
    ::testing::Values(ForceCase{"FullShot", 1, 0.5f, 0, false, ForceMode2D::Force, {-2700, 0}, {-54, 0}},
                      ForceCase{"Mass2", 2, 0.5f, 0, false, ForceMode2D::Force, {-900, 1800}, {-9, 18}},
                      ForceCase{"MassIgnoresArea", 3, 2.0f, 0, false, ForceMode2D::Force, {300, 0}, {2, 0}},
                      ForceCase{"Impulse", 0.5f, 0.5f, 0, false, ForceMode2D::Impulse, {10, 0}, {20, 0}},
                      ForceCase{"RelativeTurned", 1, 0.5f, 90, true, ForceMode2D::Force, {100, 0}, {0, 2}},
                      ForceCase{
                          "RelativeBackwards", 1, 0.5f, 180, true, ForceMode2D::Force, {0, -450}, {0, 9}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Force, OnABodyOutOfTheSimulationIsIgnoredWithAWarning) {
    testing_support::TestEngine t;
    Rigidbody2D& rb = ball(*t, {0, 0});
    rb.setEnabled(false);
    rb.addForce({100, 0});
    EXPECT_TRUE(t->log().contains("not in the simulation"));
    rb.setEnabled(true);
    steps(*t, 2);
    EXPECT_EQ(rb.velocity(), (Vec2{0, 0})) << "nothing was kept for later";
}

TEST(Sync, BodyMotionIsWrittenToTheTransform) {
    testing_support::TestEngine t;
    Rigidbody2D& rb = ball(*t, {1, 2});
    rb.transform().setPosition({1, 2, 7});
    rb.setAngularDrag(0);
    rb.setVelocity({3, -1});
    rb.setAngularVelocity(90);
    steps(*t, 25);  // 0.5 s
    Vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 2.5f, 1e-4f);
    EXPECT_NEAR(p.y, 1.5f, 1e-4f);
    EXPECT_EQ(p.z, 7.0f) << "depth is the game's, not the physics'";
    EXPECT_NEAR(rb.transform().eulerAngles().z, 45.0f, 1e-2f);
    EXPECT_NEAR(rb.rotation(), 45.0f, 1e-2f);
}

TEST(Sync, MovingTheTransformMovesTheBody) {
    testing_support::TestEngine t;
    Rigidbody2D& rb = ball(*t, {0, 0});
    rb.setVelocity({3, -1});
    steps(*t, 5);
    rb.transform().setPosition({10, 10, 0});
    rb.transform().setEulerAngles({0, 0, 30});
    EXPECT_EQ(rb.position(), (Vec2{10, 10})) << "reading the body takes the moved transform";
    steps(*t, 1);
    EXPECT_NEAR(rb.position().x, 10.06f, 1e-4f);
    EXPECT_NEAR(rb.position().y, 9.98f, 1e-4f);
    EXPECT_NEAR(rb.rotation(), 30.0f, 1e-3f);
    EXPECT_EQ(rb.velocity(), (Vec2{3, -1})) << "a jump keeps the velocity";

    // A moved wall is where its transform says.
    BoxCollider2D& box = staticBox(*t, {0, 0}, {1, 1});
    box.transform().setPosition({20, 0, 0});
    EXPECT_EQ(t->require<Physics2D>().overlapPoint({20, 0}), &box);
    EXPECT_EQ(t->require<Physics2D>().overlapPoint({0, 0}), nullptr);
}

TEST(Sync, ScaleScalesShapes) {
    testing_support::TestEngine t;
    tileWall(*t, column(5, -5, 5));
    Rigidbody2D& rb = ball(*t, {0, 0}, 0.5f, 0);
    rb.transform().setLocalScale({2, 1.5f, 1});
    auto& ear = rb.gameObject().addComponent<Recorder>();
    Bounds2D b = rb.gameObject().getComponent<Collider2D>()->bounds();
    EXPECT_NEAR(b.size().x, 2.0f, 1e-5f) << "a circle takes the larger scale";
    EXPECT_NEAR(b.size().y, 2.0f, 1e-5f);
    rb.setVelocity({4, 0});
    steps(*t, 100);
    ASSERT_EQ(ear.hits.size(), 1u);
    EXPECT_NEAR(rb.position().x, 4.0f, 0.02f) << "stopped one scaled radius before the wall";

    BoxCollider2D& box = staticBox(*t, {0, 10}, {1, 1});
    box.transform().setLocalScale({4, 2, 1});
    box.transform().setEulerAngles({0, 0, 90});
    Bounds2D bb = box.bounds();
    EXPECT_NEAR(bb.size().x, 2.0f, 1e-4f);
    EXPECT_NEAR(bb.size().y, 4.0f, 1e-4f);
    Physics2D& physics = t->require<Physics2D>();
    EXPECT_EQ(physics.overlapPoint({0.9f, 11.9f}), &box);
    EXPECT_EQ(physics.overlapPoint({1.1f, 10}), nullptr);
}

TEST(Sync, ShapesTooSmallOrPlacesNotFiniteAreRefusedNotFatal) {
    testing_support::TestEngine t;
    tileWall(*t, column(5, -5, 5));
    BoxCollider2D& flat = staticBox(*t, {0, 5}, {0, 1});
    EXPECT_TRUE(flat.inSimulation());
    EXPECT_EQ(flat.simulatedShapeCount(), 0u);
    BoxCollider2D& sliver = staticBox(*t, {0, 8}, {1, 1});
    sliver.transform().setLocalScale({1, 1e-5f, 1});
    Rigidbody2D& rb = ball(*t, {0, 0});
    rb.transform().setLocalScale({0, 0, 1});
    steps(*t, 1);
    EXPECT_EQ(sliver.simulatedShapeCount(), 0u);
    EXPECT_EQ(rb.gameObject().getComponent<Collider2D>()->simulatedShapeCount(), 0u);
    EXPECT_TRUE(t->log().contains("too small for the physics"));

    rb.transform().setLocalScale({1, 1, 1});
    rb.setVelocity({5, 0});
    steps(*t, 50);
    EXPECT_EQ(rb.gameObject().getComponent<Collider2D>()->simulatedShapeCount(), 1u) << "back at full size";
    EXPECT_NEAR(rb.velocity().x, -5.0f, 1e-3f);

    Vec2 before = rb.position();
    rb.transform().setPosition({std::nanf(""), 0, 0});
    steps(*t, 1);
    EXPECT_TRUE(t->log().contains("not finite"));
    EXPECT_TRUE(std::isfinite(rb.position().x)) << "the body keeps a usable place";
    EXPECT_NEAR(rb.position().x, before.x - 0.1f, 1e-3f);
}

TEST(Carrier, ChildColliderRidesOnTheParentsBodyAndBothHear) {
    testing_support::TestEngine t;
    tileWall(*t, column(4, -5, 5));
    GameObject& parent = t->createObject("Striker");
    auto& rb = parent.addComponent<Rigidbody2D>();
    auto& parentEar = parent.addComponent<Recorder>();
    GameObject& child = t->createObject("Shape", &parent);
    child.transform().setLocalPosition({1, 0, 0});
    auto& circle = child.addComponent<CircleCollider2D>();
    circle.setSharedMaterial(PhysicsMaterial2D{0, 1});
    auto& childEar = child.addComponent<Recorder>();

    Physics2D& physics = t->require<Physics2D>();
    EXPECT_EQ(circle.attachedRigidbody(), &rb);
    EXPECT_EQ(physics.bodyCount(), 2u) << "the wall and the striker; no body of the child's own";
    rb.setFreezeRotation(true);
    rb.setVelocity({2, 0});
    steps(*t, 25);
    EXPECT_NEAR(circle.bounds().center().x, 2.0f, 1e-3f) << "the child's shape moved with the body";
    EXPECT_EQ(child.transform().localPosition(), (Vec3{1, 0, 0}));
    steps(*t, 50);
    ASSERT_EQ(parentEar.hits.size(), 1u);
    ASSERT_EQ(childEar.hits.size(), 1u);
    EXPECT_EQ(parentEar.hits[0].own, &circle);
    EXPECT_NEAR(rb.velocity().x, -2.0f, 1e-3f);

    // Moving the child within its parent moves the shape on the body.
    child.transform().setLocalPosition({0, 3, 0});
    EXPECT_EQ(physics.overlapPoint(rb.position() + Vec2{0, 3}), &circle);
}

TEST(Carrier, ColliderBeforeRigidbodyAndRigidbodyGoingAway) {
    testing_support::TestEngine t;
    GameObject& o = t->createObject("Late");
    auto& circle = o.addComponent<CircleCollider2D>();  // stands alone for now
    Physics2D& physics = t->require<Physics2D>();
    EXPECT_EQ(circle.attachedRigidbody(), nullptr);
    EXPECT_EQ(physics.bodyCount(), 1u);

    auto& rb = o.addComponent<Rigidbody2D>();
    EXPECT_EQ(circle.attachedRigidbody(), &rb);
    EXPECT_EQ(physics.bodyCount(), 1u) << "the collider's own static body is gone";
    rb.setVelocity({1, 0});
    steps(*t, 50);
    EXPECT_NEAR(circle.bounds().center().x, 1.0f, 1e-3f);

    rb.setEnabled(false);
    EXPECT_EQ(circle.attachedRigidbody(), nullptr);
    EXPECT_TRUE(circle.inSimulation()) << "it stays as a static collider";
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.overlapPoint({1, 0}), &circle);
    steps(*t, 10);
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-3f);

    rb.setEnabled(true);
    EXPECT_EQ(circle.attachedRigidbody(), &rb);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f) << "the body comes back as it left";
}

// A collider rides on the nearest rigidbody above it; changing parents (its own, or an ancestor's)
// moves it onto another body or makes it stand alone.
struct ReparentCase {
    const char* name;
    // Reparents something in: Mover (a moving body) / Holder (plain) / Shape (the collider), where
    // Shape starts under Holder, Holder at the root.
    void (*reparent)(GameObject& mover, GameObject& holder, GameObject& shape);
    bool ridesOnMover;
};

void PrintTo(const ReparentCase& c, std::ostream* os) {
    *os << c.name;
}

class Reparent : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(Reparent, CarriesTheColliderOnTheBodyAbove) {
    const ReparentCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject& mover = t->createObject("Mover");
    auto& rb = mover.addComponent<Rigidbody2D>();
    rb.setFreezeRotation(true);
    GameObject& holder = t->createObject("Holder");
    holder.transform().setPosition({0, 5, 0});
    GameObject& shape = t->createObject("Shape", &holder);
    auto& circle = shape.addComponent<CircleCollider2D>();
    steps(*t, 1);
    ASSERT_EQ(circle.attachedRigidbody(), nullptr);

    c.reparent(mover, holder, shape);
    rb.setVelocity({2, 0});
    steps(*t, 25);
    EXPECT_EQ(circle.attachedRigidbody(), c.ridesOnMover ? &rb : nullptr);
    const Vec2 at = shape.transform().position().xy();
    EXPECT_EQ(t->require<Physics2D>().overlapPoint(at), &circle) << "the shape is where its object is";
    if (!c.ridesOnMover) return;
    EXPECT_NEAR(at.x, 1.0f, 1e-3f) << "it moved with the body";

    // Taken off again: it stands alone where it is.
    holder.setParent(nullptr);
    shape.setParent(nullptr);
    steps(*t, 5);
    EXPECT_EQ(circle.attachedRigidbody(), nullptr);
    EXPECT_EQ(t->require<Physics2D>().overlapPoint(shape.transform().position().xy()), &circle);
    EXPECT_NEAR(shape.transform().position().x, at.x, 1e-3f) << "the body went on without it";
    EXPECT_GT(rb.position().x, at.x + 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Ways, Reparent,
                         ::testing::Values(ReparentCase{"ColliderUnderTheBody",
                                                        [](GameObject& mover, GameObject&,
                                                           GameObject& shape) { shape.setParent(&mover); },
                                                        true},
                                           ReparentCase{"ItsParentUnderTheBody",
                                                        [](GameObject& mover, GameObject& holder,
                                                           GameObject&) { holder.setParent(&mover); },
                                                        true},
                                           ReparentCase{"ColliderToAnotherPlainParent",
                                                        [](GameObject&, GameObject&, GameObject& shape) {
                                                            shape.setParent(nullptr);
                                                            shape.transform().setPosition({3, 3, 0});
                                                        },
                                                        false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Lifecycle, BodiesFollowActivationAndClonesGetTheirOwn) {
    testing_support::TestEngine t;
    Physics2D& physics = t->require<Physics2D>();
    GameObject& tmpl = t->createObject("Template");
    tmpl.setActive(false);
    auto& rb = tmpl.addComponent<Rigidbody2D>();
    tmpl.addComponent<CircleCollider2D>();
    rb.setVelocity({1, 0});
    rb.setMass(2);
    EXPECT_FALSE(rb.inSimulation());
    EXPECT_EQ(physics.bodyCount(), 0u);

    GameObject& a = t->instantiate(tmpl, Vec3{0, 0, 0}, Quat{});
    GameObject& b = t->instantiate(tmpl, Vec3{0, 5, 0}, Quat{});
    a.setActive(true);
    b.setActive(true);
    EXPECT_EQ(physics.bodyCount(), 2u);
    auto* ra = a.getComponent<Rigidbody2D>();
    auto* rbB = b.getComponent<Rigidbody2D>();
    ra->addForce({0, 100});  // 1 unit/s upwards on mass 2
    steps(*t, 50);
    EXPECT_NEAR(a.transform().position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(b.transform().position().y, 5.0f, 1e-5f) << "clones share no body";
    EXPECT_NEAR(b.transform().position().x, 1.0f, 1e-3f) << "settings made before waking apply";
    EXPECT_FALSE(rb.inSimulation()) << "the inactive template stays out";

    a.setActive(false);
    EXPECT_EQ(physics.bodyCount(), 1u);
    t->destroy(a);
    steps(*t, 1);
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_TRUE(rbB->inSimulation());

    // A resting body goes to sleep; waking it works.
    rbB->setVelocity({0, 0});
    steps(*t, 60);
    EXPECT_TRUE(rbB->isSleeping());
    rbB->wakeUp();
    EXPECT_FALSE(rbB->isSleeping());
}

}  // namespace
