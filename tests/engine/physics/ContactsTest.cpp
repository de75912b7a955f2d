// Contacts and triggers: rebounds off tile walls, notices once per touch, colliders switched off and
// on, moving obstacles against walls, and handlers that change or destroy things.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

struct BounceCase {
    const char* name;
    bool verticalWall;  // a column at x = 5, else a row at y = 5
    Vec2 velocity;
    float bounciness;
    Vec2 expected;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BounceCase& c, std::ostream* os) {
    *os << c.name;
}

class Bounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(Bounce, ReboundsOffTileWall) {
    const BounceCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject& wall = tileWall(*t, c.verticalWall ? column(5, -40, 40) : row(5, -40, 40));
    auto& wallEar = wall.addComponent<Recorder>();
    Rigidbody2D& rb = ball(*t, {0, 0}, 0.5f, c.bounciness);
    auto& ear = rb.gameObject().addComponent<Recorder>();
    rb.setVelocity(c.velocity);

    steps(*t, 60);

    Vec2 v = rb.velocity();
    float tol = 1e-3f * c.velocity.length();
    EXPECT_NEAR(v.x, c.expected.x, tol);
    EXPECT_NEAR(v.y, c.expected.y, tol);

    ASSERT_EQ(ear.hits.size(), 1u);
    const Recorder::Hit& hit = ear.hits[0];
    EXPECT_EQ(hit.otherObject, "TileMap 1");
    EXPECT_EQ(hit.otherBody, nullptr) << "a tile wall has no rigidbody";
    ASSERT_FALSE(hit.contacts.empty());
    Vec2 towardsBall = c.verticalWall ? Vec2{-1, 0} : Vec2{0, -1};
    EXPECT_NEAR(hit.contacts[0].normal.x, towardsBall.x, 1e-4f);
    EXPECT_NEAR(hit.contacts[0].normal.y, towardsBall.y, 1e-4f);
    float face = c.verticalWall ? hit.contacts[0].point.x : hit.contacts[0].point.y;
    EXPECT_NEAR(face, 5.0f, 0.05f);
    EXPECT_NEAR(hit.relativeVelocity.x, -c.velocity.x, tol) << "taken before the impact";
    EXPECT_NEAR(hit.relativeVelocity.y, -c.velocity.y, tol);
    EXPECT_EQ(hit.ownPositionAtNotice, hit.ownBodyAtNotice) << "the step's poses are written back first";
    EXPECT_NEAR(hit.ownVelocityAtNotice.x, c.expected.x, tol) << "the notice comes after the step's outcome";
    EXPECT_NEAR(hit.ownVelocityAtNotice.y, c.expected.y, tol);

    ASSERT_EQ(wallEar.hits.size(), 1u);
    EXPECT_EQ(wallEar.hits[0].otherObject, "Ball");
    EXPECT_EQ(wallEar.hits[0].otherBody, &rb);
    ASSERT_FALSE(wallEar.hits[0].contacts.empty());
    EXPECT_NEAR(wallEar.hits[0].contacts[0].normal.x, -towardsBall.x, 1e-4f);
    EXPECT_NEAR(wallEar.hits[0].contacts[0].normal.y, -towardsBall.y, 1e-4f);
    EXPECT_NEAR(wallEar.hits[0].relativeVelocity.x, c.velocity.x, tol);
}

INSTANTIATE_TEST_SUITE_P(Walls, Bounce,
                         ::testing::Values(BounceCase{"Shallow", true, {8, 3}, 1, {-8, 3}},
                                           BounceCase{"Downward", true, {6, -4}, 1, {-6, -4}},
                                           BounceCase{"Fast", true, {60, 20}, 1, {-60, 20}},
                                           BounceCase{"Ceiling", false, {3, 8}, 1, {3, -8}},
                                           BounceCase{"Half", true, {8, 3}, 0.5f, {-4, 3}},
                                           BounceCase{"Dead", true, {8, 3}, 0, {0, 3}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A trigger reports each entry once to both sides, however many shapes make it up.
struct TriggerCase {
    const char* name;
    bool tileTrigger;  // an L of tiles (two rectangles the ball touches at once), else a circle
    float laneY;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerEntry : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerEntry, ReportsEachEntryOnceAndLetsThrough) {
    const TriggerCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject* zone;
    if (c.tileTrigger) {
        std::vector<Vec3i> cells = row(0, 3, 7);
        for (Vec3i cell : column(7, 1, 3)) cells.push_back(cell);
        zone = &tileWall(*t, cells, "Zone", true);
        ASSERT_EQ(zone->getComponent<Collider2D>()->simulatedShapeCount(), 2u);
    } else {
        zone = &t->createObject("Zone");
        zone->transform().setPosition({5, 0, 0});
        auto& circle = zone->addComponent<CircleCollider2D>();
        circle.setRadius(1);
        circle.setIsTrigger(true);
    }
    auto& zoneEar = zone->addComponent<Recorder>();
    Rigidbody2D& rb = ball(*t, {0, c.laneY}, 0.3f);
    auto& ear = rb.gameObject().addComponent<Recorder>();
    rb.setVelocity({5, 0});

    steps(*t, 150);  // 15 units: through and out
    EXPECT_GT(rb.position().x, 9.0f);
    EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-4f) << "a trigger does not stop anything";
    ASSERT_EQ(zoneEar.triggers.size(), 1u);
    EXPECT_EQ(zoneEar.triggers[0], rb.gameObject().getComponent<Collider2D>());
    ASSERT_EQ(ear.triggers.size(), 1u);
    EXPECT_EQ(ear.triggers[0], zone->getComponent<Collider2D>());
    EXPECT_TRUE(ear.hits.empty());
    EXPECT_TRUE(zoneEar.hits.empty());

    rb.setVelocity({-5, 0});
    steps(*t, 150);
    EXPECT_LT(rb.position().x, 1.0f);
    EXPECT_EQ(zoneEar.triggers.size(), 2u) << "coming back is a new entry";
    EXPECT_EQ(ear.triggers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerEntry,
                         ::testing::Values(TriggerCase{"Circle", false, 0.0f},
                                           TriggerCase{"TileSeam", true, 0.9f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Switching a collider off removes it from the simulation; switching it on restores it.
enum class Switched { WallBox, WallTiles, BallItself };

std::string switchedName(Switched s) {
    return s == Switched::WallBox ? "WallBox" : s == Switched::WallTiles ? "WallTiles" : "BallItself";
}

void PrintTo(Switched s, std::ostream* os) {
    *os << switchedName(s);
}

class ColliderSwitch : public ::testing::TestWithParam<Switched> {};

TEST_P(ColliderSwitch, OffLetsThroughOnStops) {
    testing_support::TestEngine t;
    GameObject* wall;
    if (GetParam() == Switched::WallTiles)
        wall = &tileWall(*t, column(3, -3, 3));
    else
        wall = &staticBox(*t, {3.5f, 0}, {1, 6}, "TileMap 1").gameObject();
    auto& wallEar = wall->addComponent<Recorder>();
    Rigidbody2D& rb = ball(*t, {0, 0});
    Collider2D* switched = GetParam() == Switched::BallItself ? rb.gameObject().getComponent<Collider2D>()
                                                              : wall->getComponent<Collider2D>();

    switched->setEnabled(false);
    EXPECT_FALSE(switched->inSimulation());
    rb.setVelocity({5, 0});
    steps(*t, 75);
    EXPECT_GT(rb.position().x, 6.0f) << "passed the wall";
    EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(wallEar.hits.empty());

    rb.transform().setPosition({0, 0, 0});
    switched->setEnabled(true);
    EXPECT_TRUE(switched->inSimulation());
    steps(*t, 75);
    EXPECT_LT(rb.position().x, 2.5f + 0.01f);
    EXPECT_NEAR(rb.velocity().x, -5.0f, 1e-3f) << "rebounds again";
    EXPECT_EQ(wallEar.hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Which, ColliderSwitch,
                         ::testing::Values(Switched::WallBox, Switched::WallTiles, Switched::BallItself),
                         [](const auto& p) { return switchedName(p.param); });

// Moves along its own x axis through its transform every frame and turns back at every contact,
// as the game's moving obstacles do.
class Shuttle : public ComponentOf<Shuttle> {
  public:
    float speed = 2;
    float direction = 1;
    std::vector<std::string> hitNames;
    std::vector<Vec2> turnedAt;
    void update() override {
        transform().translate(transform().right() * (direction * speed * engine().time().deltaTime));
    }
    void onCollisionEnter2D(const Collision2D& c) override {
        direction = -direction;
        hitNames.push_back(c.gameObject->name());
        turnedAt.push_back(transform().position().xy());
    }
};

Shuttle& obstacle(Engine& e, Vec2 at, float degrees, const std::string& name = "Obstacle") {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0, 0, degrees});
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.setBodyType(RigidbodyType2D::Kinematic);
    o.addComponent<BoxCollider2D>();
    return o.addComponent<Shuttle>();
}

struct ObstacleCase {
    const char* name;
    float degrees;
    std::vector<Vec3i> wall;
    Vec2 axis;   // the obstacle's x axis in the world
    float face;  // where the wall begins along that axis
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ObstacleCase& c, std::ostream* os) {
    *os << c.name;
}

class ObstacleAgainstWall : public ::testing::TestWithParam<ObstacleCase> {};

TEST_P(ObstacleAgainstWall, HearsTheWallAndTurnsBack) {
    const ObstacleCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject& wall = tileWall(*t, c.wall);
    auto& wallEar = wall.addComponent<Recorder>();
    Shuttle& s = obstacle(*t, {0, 0}, c.degrees);

    float farthest = 0;
    for (int i = 0; i < 150; ++i) {  // 2.5 s
        t->frame();
        farthest = std::max(farthest, Vec2::dot(s.transform().position().xy(), c.axis));
    }
    ASSERT_FALSE(s.hitNames.empty()) << "a kinematic obstacle must hear a static wall";
    EXPECT_EQ(s.hitNames[0], "TileMap 1");
    EXPECT_NEAR(farthest + 0.5f, c.face, 0.1f) << "turned back at the wall's face";
    EXPECT_LT(Vec2::dot(s.transform().position().xy(), c.axis), farthest - 1.0f) << "and went away from it";
    EXPECT_EQ(s.hitNames.size(), 1u);
    ASSERT_EQ(wallEar.hits.size(), 1u);
    EXPECT_EQ(wallEar.hits[0].otherObject, "Obstacle");
    ASSERT_FALSE(wallEar.hits[0].contacts.empty());
    EXPECT_NEAR(Vec2::dot(wallEar.hits[0].contacts[0].normal, c.axis), 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Directions, ObstacleAgainstWall,
                         ::testing::Values(ObstacleCase{"Right", 0, column(3, -3, 3), {1, 0}, 3},
                                           ObstacleCase{"Up", 90, row(3, -3, 3), {0, 1}, 3},
                                           ObstacleCase{"Left", 180, column(-4, -3, 3), {-1, 0}, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Obstacle, HearsTheStrikerAndOtherKinematicBodiesAndTriggers) {
    testing_support::TestEngine t;
    Rigidbody2D& striker = ball(*t, {3, 0}, 0.5f, 1, "Striker");
    auto& strikerEar = striker.gameObject().addComponent<Recorder>();
    Shuttle& a = obstacle(*t, {0, 0}, 0, "A");
    t->runSeconds(2);
    ASSERT_FALSE(a.hitNames.empty());
    EXPECT_EQ(a.hitNames[0], "Striker");
    ASSERT_FALSE(strikerEar.hits.empty());
    EXPECT_EQ(strikerEar.hits[0].otherObject, "A");

    // Two kinematic obstacles heading for each other both turn back.
    testing_support::TestEngine u;
    Shuttle& left = obstacle(*u, {-3, 5}, 0, "Left");
    Shuttle& right = obstacle(*u, {3, 5}, 180, "Right");
    u->runSeconds(2);
    ASSERT_EQ(left.hitNames.size(), 1u);
    EXPECT_EQ(left.hitNames[0], "Right");
    ASSERT_EQ(right.hitNames.size(), 1u);
    EXPECT_EQ(right.hitNames[0], "Left");

    // A kinematic obstacle passing a static trigger enters it once.
    testing_support::TestEngine w;
    GameObject& pocket = w->createObject("Pocket");
    pocket.transform().setPosition({2, 0, 0});
    pocket.addComponent<CircleCollider2D>().setIsTrigger(true);
    auto& pocketEar = pocket.addComponent<Recorder>();
    Shuttle& mover = obstacle(*w, {0, 0}, 0, "Mover");
    w->runSeconds(3);
    ASSERT_EQ(pocketEar.triggers.size(), 1u);
    EXPECT_EQ(pocketEar.triggers[0], mover.gameObject().getComponent<Collider2D>());
    EXPECT_TRUE(mover.hitNames.empty()) << "a trigger is no contact";
}

// A kinematic body at rest (asleep after a second) still hears touches that come about without it
// moving: something moved onto it, switched on or grown over it, or another body switched
// back into the simulation. Each touch is heard once, and again after the two were parted.
struct RestingTouchCase {
    const char* name;
    // Makes the other collider touch the resting body at (0, 0) (a 1x1 box), or parts them.
    void (*touch)(GameObject& other, bool on);
    bool otherHasBody;  // the other is a kinematic body too, else a static collider
};

void PrintTo(const RestingTouchCase& c, std::ostream* os) {
    *os << c.name;
}

class RestingKinematic : public ::testing::TestWithParam<RestingTouchCase> {};

TEST_P(RestingKinematic, HearsWhatComesOntoIt) {
    const RestingTouchCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject& still = t->createObject("Still");
    auto& rb = still.addComponent<Rigidbody2D>();
    rb.setBodyType(RigidbodyType2D::Kinematic);
    still.addComponent<BoxCollider2D>();
    auto& ear = still.addComponent<Recorder>();
    GameObject& other = t->createObject("Other");
    other.transform().setPosition({5, 0, 0});
    if (c.otherHasBody) other.addComponent<Rigidbody2D>().setBodyType(RigidbodyType2D::Kinematic);
    other.addComponent<BoxCollider2D>();
    steps(*t, 60);
    ASSERT_TRUE(rb.isSleeping()) << "Box2D put the resting body to sleep";
    ASSERT_TRUE(ear.hits.empty());

    c.touch(other, true);
    steps(*t, 2);
    ASSERT_EQ(ear.hits.size(), 1u);
    EXPECT_EQ(ear.hits[0].otherObject, "Other");
    steps(*t, 30);
    EXPECT_EQ(ear.hits.size(), 1u) << "one notice while they keep touching";

    c.touch(other, false);
    steps(*t, 2);
    c.touch(other, true);
    steps(*t, 2);
    EXPECT_EQ(ear.hits.size(), 2u) << "parted and touching again is a new touch";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RestingKinematic,
    ::testing::Values(RestingTouchCase{"StaticColliderMovedOntoIt",
                                       [](GameObject& o, bool on) {
                                           o.transform().setPosition({on ? 0.8f : 5.0f, 0, 0});
                                       },
                                       false},
                      RestingTouchCase{"KinematicBodyMovedOntoIt",
                                       [](GameObject& o, bool on) {
                                           o.transform().setPosition({0, on ? 0.8f : 5.0f, 0});
                                       },
                                       true},
                      RestingTouchCase{"StaticColliderSwitchedOnOverIt",
                                       [](GameObject& o, bool on) {
                                           o.transform().setPosition({0.8f, 0, 0});
                                           o.getComponent<Collider2D>()->setEnabled(on);
                                       },
                                       false},
                      RestingTouchCase{"StaticColliderGrownOverIt",
                                       [](GameObject& o, bool on) {
                                           o.getComponent<BoxCollider2D>()->setSize({on ? 10.0f : 1.0f, 1});
                                       },
                                       false},
                      RestingTouchCase{"OtherBodySwitchedBackIntoTheSimulation",
                                       [](GameObject& o, bool on) {
                                           o.transform().setPosition({0.8f, 0, 0});
                                           o.getComponent<Rigidbody2D>()->setSimulated(on);
                                       },
                                       true}),
    [](const auto& p) { return std::string(p.param.name); });

// Handlers run after the step, so they may change and destroy anything.
class Smasher : public ComponentOf<Smasher> {
  public:
    bool destroySelf = false;
    int heard = 0;
    void onCollisionEnter2D(const Collision2D& c) override {
        ++heard;
        if (GameObject* other = c.gameObject.get()) engine().destroy(*other);
        if (destroySelf) engine().destroy(gameObject());
    }
};

class Stopper : public ComponentOf<Stopper> {
  public:
    Rigidbody2D* spawned = nullptr;
    void onCollisionEnter2D(const Collision2D&) override {
        auto* rb = gameObject().getComponent<Rigidbody2D>();
        rb->setVelocity({0, 0});
        gameObject().getComponent<Collider2D>()->setEnabled(false);
        gameObject().addComponent<Recorder>();
        spawned = &ball(engine(), {0, 10}, 0.5f, 1, "Spawned");
        spawned->setVelocity({8, 0});
    }
};

TEST(Handlers, MayDestroyObjectsDuringDelivery) {
    testing_support::TestEngine t;
    GameObject& wall = tileWall(*t, column(5, -10, 10));
    auto& smasher = wall.addComponent<Smasher>();
    for (float y : {-2.0f, 0.0f, 2.0f}) ball(*t, {0, y}).setVelocity({8, 0});  // all hit in the same step
    steps(*t, 50);
    EXPECT_EQ(smasher.heard, 3);
    EXPECT_EQ(t->find("Ball"), nullptr);
    EXPECT_EQ(t->require<Physics2D>().bodyCount(), 1u) << "only the wall is left";

    // Two balls that destroy each other and themselves in the same notice.
    Rigidbody2D& a = ball(*t, {-2, 20}, 0.5f, 1, "A");
    Rigidbody2D& b = ball(*t, {2, 20}, 0.5f, 1, "B");
    a.gameObject().addComponent<Smasher>().destroySelf = true;
    b.gameObject().addComponent<Smasher>().destroySelf = true;
    a.setVelocity({5, 0});
    b.setVelocity({-5, 0});
    steps(*t, 50);
    EXPECT_EQ(t->find("A"), nullptr);
    EXPECT_EQ(t->find("B"), nullptr);
    EXPECT_EQ(t->require<Physics2D>().bodyCount(), 1u);
    steps(*t, 10);  // and the world goes on
}

TEST(Handlers, MayChangeBodiesAndCollidersDuringDelivery) {
    testing_support::TestEngine t;
    tileWall(*t, column(5, -10, 10));
    Rigidbody2D& rb = ball(*t, {0, 0});
    auto& stopper = rb.gameObject().addComponent<Stopper>();
    rb.setVelocity({8, 0});
    steps(*t, 50);
    EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
    EXPECT_FALSE(rb.gameObject().getComponent<Collider2D>()->inSimulation());
    EXPECT_NE(rb.gameObject().getComponent<Recorder>(), nullptr);
    ASSERT_NE(stopper.spawned, nullptr);
    EXPECT_TRUE(stopper.spawned->inSimulation()) << "a body made in a handler joins the world";
    rb.setVelocity({8, 0});
    steps(*t, 50);
    EXPECT_GT(rb.position().x, 6.0f) << "its collider stays off";
    EXPECT_NEAR(stopper.spawned->velocity().x, -8.0f, 1e-3f) << "the spawned ball bounced off the wall";
}

}  // namespace
