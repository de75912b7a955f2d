// Touches between kinematic bodies and what else Box2D leaves to the engine (static colliders and
// other kinematic bodies), found through the pairs kept from step to step: a bar that travels
// far between touches, things put in its path while it travels, shapes switched off and on, and
// a crowded board where every bar must hear its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

// A 1 x 0.4 bar moving along x by movePosition every physics step, as the game's obstacles move,
// turning back at every contact.
class Bar : public ComponentOf<Bar> {
  public:
    float speed = 1.5f;
    float direction = 1;
    std::vector<std::string> hitNames;
    std::vector<float> turnedAt;  // the bar's x at each notice
    void fixedUpdate() override {
        auto* rb = gameObject().getComponent<Rigidbody2D>();
        rb->movePosition(rb->position() + Vec2{direction * speed * Time::kFixedStep, 0});
    }
    void onCollisionEnter2D(const Collision2D& c) override {
        direction = -direction;
        hitNames.push_back(c.gameObject->name());
        turnedAt.push_back(transform().position().x);
    }
};

Bar& bar(Engine& e, Vec2 at, float direction, const std::string& name) {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<Rigidbody2D>().setBodyType(RigidbodyType2D::Kinematic);
    o.addComponent<BoxCollider2D>().setSize({1, 0.4f});
    auto& b = o.addComponent<Bar>();
    b.direction = direction;
    return b;
}

struct PathCase {
    const char* name;
    // Puts what the bar (starting at x = 0, heading for +x) is to meet; called again after
    // `laterStep` steps with `later` true, when the case changes something mid-way.
    void (*place)(Engine& e, bool later);
    int laterStep;
    float turnX;  // where the bar's centre is when it hears the touch
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// A 1 x 3 body of the given type parked far off to one side, then put in the bar's path at once.
template <RigidbodyType2D Type>
void BodyParkedThenMovedIntoThePath(Engine& e, bool later) {
    if (later) {
        e.find("Other")->transform().setPosition({6, 0, 0});
        return;
    }
    GameObject& o = e.createObject("Other");
    o.transform().setPosition({6, 20, 0});
    o.addComponent<Rigidbody2D>().setBodyType(Type);
    o.addComponent<BoxCollider2D>().setSize({1, 3});
}

class BarPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(BarPath, HearsWhatIsInItsWayWhereItIs) {
    const PathCase& c = GetParam();
    testing_support::TestEngine t;
    Bar& b = bar(*t, {0, 0}, 1, "Bar");
    c.place(*t, false);
    for (int i = 0; i < 400 && b.hitNames.empty(); ++i) {  // 8 s
        if (i == c.laterStep) c.place(*t, true);
        steps(*t, 1);
    }
    ASSERT_EQ(b.hitNames.size(), 1u) << "heard nothing";
    EXPECT_EQ(b.hitNames[0], "Other");
    // A step moves the bar 0.03; the touch is heard in the first step that reaches it.
    EXPECT_NEAR(b.turnedAt[0], c.turnX, 0.04f);
}

INSTANTIATE_TEST_SUITE_P(
    Things, BarPath,
    ::testing::Values(
        // 8 units away: the bar leaves its fattened bounds many times on the way.
        PathCase{"FarWall", [](Engine& e, bool) { tileWall(e, column(9, -2, 2), "Other"); }, -1, 8.5f},
        PathCase{"FarBarComingTowardsIt",
                 [](Engine& e, bool) {
                     bar(e, {10, 0}, -1, "Other");
                 },
                 -1, 4.5f},
        // A static body put in the path after the bar set off (it was far off to one side).
        PathCase{"StaticBodyMovedIntoItsPath", BodyParkedThenMovedIntoThePath<RigidbodyType2D::Static>, 50,
                 5.0f},
        PathCase{"StaticColliderMovedIntoItsPath",
                 [](Engine& e, bool later) {
                     if (!later)
                         staticBox(e, {6, 20}, {1, 3}, "Other");
                     else
                         e.find("Other")->transform().setPosition({6, 0, 0});
                 },
                 50, 5.0f},
        PathCase{"ColliderMadeInItsPath",
                 [](Engine& e, bool later) {
                     if (later) staticBox(e, {6, 0}, {1, 3}, "Other");
                 },
                 50, 5.0f},
        // A second bar that was parked far off and is moved into the path at once.
        PathCase{"KinematicBodyJumpedIntoItsPath", BodyParkedThenMovedIntoThePath<RigidbodyType2D::Kinematic>,
                 50, 5.0f}),
    [](const auto& p) { return std::string(p.param.name); });

// A wall switched off and on while a bar rests against it: every switch makes new shapes (and
// drops the old ones from the kept pairs), and every new touch is heard once.
TEST(KinematicTouches, ShapesSwitchedOffAndOnAreTouchesAnew) {
    testing_support::TestEngine t;
    GameObject& still = t->createObject("Still");
    still.addComponent<Rigidbody2D>().setBodyType(RigidbodyType2D::Kinematic);
    still.addComponent<BoxCollider2D>();
    auto& ear = still.addComponent<Recorder>();
    BoxCollider2D& wall = staticBox(*t, {0.9f, 0}, {1, 1}, "Wall");
    steps(*t, 2);
    ASSERT_EQ(ear.hits.size(), 1u);
    for (int i = 0; i < 20; ++i) {
        wall.setEnabled(false);
        steps(*t, 1);
        wall.setEnabled(true);
        steps(*t, 1);
    }
    EXPECT_EQ(ear.hits.size(), 21u);
    steps(*t, 20);
    EXPECT_EQ(ear.hits.size(), 21u) << "one notice while they keep touching";
}

// Lanes of bars between two walls, neighbours heading for each other: on this crowded board every
// bar meets its neighbour (or a wall) at the same places as the lone pair of the first lane, in
// every lane: a pair the kept pairs missed would let two bars pass through each other.
TEST(KinematicTouches, EveryLaneOfACrowdedBoardTurnsAsTheFirst) {
    constexpr int kLanes = 12, kPerLane = 8;
    testing_support::TestEngine t;
    tileWall(*t, column(-1, -1, kLanes + 1), "Left");
    tileWall(*t, column(kPerLane * 2 + 1, -1, kLanes + 1), "Right");
    std::vector<Bar*> bars;
    for (int lane = 0; lane < kLanes; ++lane)
        for (int i = 0; i < kPerLane; ++i)
            bars.push_back(&bar(*t, {2.0f * static_cast<float>(i) + 1.5f, static_cast<float>(lane)},
                                i % 2 == 0 ? 1.0f : -1.0f, "Bar " + std::to_string(i)));
    steps(*t, 500);  // 10 s
    for (int i = 0; i < kPerLane; ++i) {
        const Bar& first = *bars[static_cast<size_t>(i)];
        ASSERT_GE(first.hitNames.size(), 5u) << "bar " << i << " of the first lane turned too seldom";
        for (int lane = 1; lane < kLanes; ++lane) {
            const Bar& b = *bars[static_cast<size_t>(lane * kPerLane + i)];
            EXPECT_EQ(b.hitNames, first.hitNames) << "lane " << lane << ", bar " << i;
            EXPECT_EQ(b.turnedAt, first.turnedAt) << "lane " << lane << ", bar " << i;
        }
    }
}

// A bar whose handler removes what it hit and makes the next post ahead of it, on its way back:
// the shapes change during the step's delivery, and each new post must be heard where it stands.
enum class PostKind { Collider, StaticBody, KinematicBody };

struct RemakeCase {
    const char* name;
    PostKind kind;
};

void PrintTo(const RemakeCase& c, std::ostream* os) {
    *os << c.name;
}

class PostMaker : public ComponentOf<PostMaker> {
  public:
    static constexpr float kAhead = 3.0f;
    PostKind kind = PostKind::Collider;
    int made = 0;
    void onCollisionEnter2D(const Collision2D& c) override {
        if (GameObject* other = c.gameObject.get()) engine().destroy(*other);
        // The bar has just turned back (its Bar ran first): the next post is ahead of it.
        const Bar* b = gameObject().getComponent<Bar>();
        makePost(engine(), transform().position().x + b->direction * kAhead);
    }
    void makePost(Engine& e, float x) {
        GameObject& o = e.createObject("Post " + std::to_string(++made));
        o.transform().setPosition({x, 0, 0});
        if (kind != PostKind::Collider)
            o.addComponent<Rigidbody2D>().setBodyType(
                kind == PostKind::StaticBody ? RigidbodyType2D::Static : RigidbodyType2D::Kinematic);
        o.addComponent<BoxCollider2D>().setSize({0.4f, 2});
    }
};

class PostsRemade : public ::testing::TestWithParam<RemakeCase> {};

TEST_P(PostsRemade, EachNewPostIsHeardOnceWhereItStands) {
    testing_support::TestEngine t;
    Bar& b = bar(*t, {0, 0}, 1, "Bar");
    auto& maker = b.gameObject().addComponent<PostMaker>();
    maker.kind = GetParam().kind;
    maker.makePost(*t, PostMaker::kAhead);
    steps(*t, 1000);  // 20 s: a turn every 2.3 units at 0.03 a step
    ASSERT_GE(b.hitNames.size(), 10u);
    for (size_t i = 0; i < b.hitNames.size(); ++i) {
        EXPECT_EQ(b.hitNames[i], "Post " + std::to_string(i + 1)) << "notice " << i;
        // From one turn to the next: 3 units to the new post's centre, less half of it and half
        // the bar (and their skins), travelled to within a step.
        const float expected = PostMaker::kAhead - 0.7f;
        const float travelled = i == 0 ? b.turnedAt[0] : std::abs(b.turnedAt[i] - b.turnedAt[i - 1]);
        EXPECT_NEAR(travelled, expected, 0.05f) << "notice " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostsRemade,
                         ::testing::Values(RemakeCase{"StaticColliders", PostKind::Collider},
                                           RemakeCase{"StaticBodies", PostKind::StaticBody},
                                           RemakeCase{"KinematicBodies", PostKind::KinematicBody}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
