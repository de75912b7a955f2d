// The kinematic pass's broad phase on bare Box2D worlds, step by step against a search of every
// pair: after each step it must give exactly the pairs of non-dynamic shapes (one of them
// kinematic at least) whose bounds overlap where their bodies stand, so that no touch can be
// missed however the shapes move: entering and leaving each other's bounds, faster than their
// fattened bounds reach, edge to edge, jumping beyond the board, made and removed between steps.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/FixtureTouch.h"
#include "engine/physics/KinematicBroadPhase.h"

using engine::KinematicBroadPhase;
using Pair = KinematicBroadPhase::Pair;

namespace {

constexpr float kStep = 0.02f;

struct Scene {
    b2World world{b2Vec2(0, 0)};
    KinematicBroadPhase pairs;
    std::vector<b2Body*> made;  // in the order made

    b2Body* box(b2BodyType type, b2Vec2 at, b2Vec2 half, float angle = 0, b2Vec2 velocity = {0, 0},
                float spin = 0) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        def.angle = angle;
        def.linearVelocity = velocity;
        def.angularVelocity = spin;
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(half.x, half.y);
        b->CreateFixture(&shape, 1.0f);
        made.push_back(b);
        pairs.invalidate();  // as the engine does for every shape made
        return b;
    }

    b2Body* circle(b2BodyType type, b2Vec2 at, float radius, b2Vec2 velocity = {0, 0}) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        def.linearVelocity = velocity;
        b2Body* b = world.CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = radius;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        b->CreateFixture(&fd);
        made.push_back(b);
        pairs.invalidate();
        return b;
    }

    void remove(b2Body* b) {
        std::erase(made, b);
        world.DestroyBody(b);
        pairs.invalidate();
    }
};

b2AABB boundsOf(const b2Fixture* f) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    return box;
}

/// Every pair the broad phase must give, found by looking at all of them.
std::set<Pair> everyOverlappingPair(b2World& world) {
    std::vector<b2Fixture*> shapes;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) shapes.push_back(f);
    }
    std::set<Pair> out;
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j) {
            b2Fixture* a = shapes[i];
            b2Fixture* b = shapes[j];
            if (a->GetBody() == b->GetBody()) continue;
            if (a->GetBody()->GetType() != b2_kinematicBody && b->GetBody()->GetType() != b2_kinematicBody)
                continue;
            const b2AABB ba = boundsOf(a), bb = boundsOf(b);
            const float slop = b2_linearSlop;  // bounds this close count as overlapping
            if (ba.lowerBound.x - slop > bb.upperBound.x || bb.lowerBound.x > ba.upperBound.x + slop ||
                ba.lowerBound.y - slop > bb.upperBound.y || bb.lowerBound.y > ba.upperBound.y + slop)
                continue;
            out.insert(std::less<const b2Fixture*>{}(a, b) ? Pair{a, b} : Pair{b, a});
        }
    return out;
}

/// The pairs that touch (what the kinematic pass will hear).
std::set<Pair> touchingPairs(const std::set<Pair>& among) {
    std::set<Pair> out;
    for (Pair p : among) {
        b2Fixture* a = p.first;
        b2Fixture* b = p.second;
        b2Manifold m;
        if (engine::touchingPair(a, b, m)) out.insert(p);
    }
    return out;
}

struct MotionCase {
    const char* name;
    void (*setUp)(Scene&);
    void (*beforeStep)(Scene&, int step);  // may be null
    int steps;
    size_t minMeetingSteps;  // the case must really bring shapes' bounds together this often
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.name;
}

class BroadPhaseMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(BroadPhaseMotion, GivesExactlyThePairsWhoseBoundsOverlap) {
    const MotionCase& c = GetParam();
    Scene s;
    c.setUp(s);
    size_t meetingSteps = 0;
    for (int i = 0; i < c.steps; ++i) {
        if (c.beforeStep) c.beforeStep(s, i);
        s.world.Step(kStep, 8, 3);
        const std::vector<Pair>& given = s.pairs.update(s.world);
        const std::set<Pair> got(given.begin(), given.end());
        ASSERT_EQ(got.size(), given.size()) << "a pair given twice at step " << i;
        const std::set<Pair> expected = everyOverlappingPair(s.world);
        for (Pair p : expected)
            if (!got.count(p)) {
                auto desc = [](b2Fixture* f) {
                    b2AABB b = boundsOf(f);
                    return std::to_string(f->GetBody()->GetType()) + " " + std::to_string(b.lowerBound.x) +
                           "," + std::to_string(b.lowerBound.y) + " " + std::to_string(b.upperBound.x) + "," +
                           std::to_string(b.upperBound.y);
                };
                ADD_FAILURE() << "missed " << desc(p.first) << " | " << desc(p.second);
            }
        ASSERT_EQ(got, expected) << "step " << i;
        const std::set<Pair> touching = touchingPairs(expected);
        ASSERT_TRUE(std::includes(got.begin(), got.end(), touching.begin(), touching.end())) << "step " << i;
        if (!expected.empty()) ++meetingSteps;
    }
    EXPECT_GE(meetingSteps, c.minMeetingSteps) << "the shapes met too seldom for the case to show anything";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BroadPhaseMotion,
    ::testing::Values(
        // Two bars on one line pass through each other (kinematic bodies do not stop) and past a
        // static post, entering and leaving each other's bounds.
        MotionCase{"BarsEnterAndLeaveEachOther",
                   [](Scene& s) {
                       s.box(b2_kinematicBody, {-6, 0}, {0.75f, 0.2f}, 0, {1.5f, 0});
                       s.box(b2_kinematicBody, {6, 0}, {0.75f, 0.2f}, 0, {-1.5f, 0});
                       s.box(b2_staticBody, {0, 0.5f}, {0.2f, 0.4f});
                   },
                   nullptr, 500, 40},
        // A box at Box2D's greatest speed (two units a step) across a row of posts one unit apart,
        // turned back half-way: every step it is in the bounds of new posts.
        MotionCase{"FastMoverAcrossARow",
                   [](Scene& s) {
                       s.box(b2_kinematicBody, {-45, 0}, {0.3f, 0.3f}, 0, {100, 0});
                       for (int x = -40; x <= 40; ++x)
                           s.box(b2_staticBody, {static_cast<float>(x), 0.2f}, {0.25f, 0.25f});
                   },
                   [](Scene& s, int step) {
                       if (step == 30) s.made[0]->SetLinearVelocity({-100, 0});
                   },
                   80, 40},
        // A box that jumps every step between places far beyond the board and next to posts, as a
        // moved transform does.
        MotionCase{
            "JumperFarAndBack",
            [](Scene& s) {
                s.box(b2_kinematicBody, {0, 0}, {0.5f, 0.5f});
                s.box(b2_staticBody, {1.2f, 0}, {0.5f, 0.5f});
                s.box(b2_staticBody, {-3, 0}, {0.5f, 0.5f});
                s.box(b2_kinematicBody, {0, 3}, {0.5f, 0.5f}, 0, {0, -0.5f});
            },
            [](Scene& s, int step) {
                static const b2Vec2 places[] = {{0.4f, 0}, {500, -300}, {-2.2f, 0}, {-1e4f, 1e4f}, {0, 0}};
                s.made[0]->SetTransform(places[step % 5], 0.3f * static_cast<float>(step));
            },
            200, 100},
        // Boxes exactly edge to edge: one sliding along a static box's top, one resting against
        // its side, one parked the slop away from it.
        MotionCase{"EdgeToEdge",
                   [](Scene& s) {
                       s.box(b2_staticBody, {0, 0}, {2, 0.5f});
                       const float skin = 2 * b2_polygonRadius;  // both boxes' skins
                       s.box(b2_kinematicBody, {-4, 1 + skin}, {0.5f, 0.5f}, 0, {1, 0});
                       s.box(b2_kinematicBody, {2.5f + skin, 0}, {0.5f, 0.5f});
                       s.box(b2_kinematicBody, {-2.5f - skin - b2_linearSlop, 0}, {0.5f, 0.5f});
                   },
                   nullptr, 400, 400},
        // Posts made in a bar's path and removed again between steps, a kinematic body switched
        // off and on, and a dynamic ball in the way that the pass must never pair.
        MotionCase{"MadeAndRemovedBetweenSteps",
                   [](Scene& s) {
                       s.box(b2_kinematicBody, {-8, 0}, {0.75f, 0.2f}, 0, {2, 0});
                       s.box(b2_kinematicBody, {0, 2}, {0.3f, 0.3f});
                       s.box(b2_dynamicBody, {-4, 0}, {0.3f, 0.3f});
                   },
                   [](Scene& s, int step) {
                       if (step % 7 == 0) {
                           const float x = -8 + 2 * kStep * static_cast<float>(step) + 1.0f;
                           s.box(step % 14 == 0 ? b2_staticBody : b2_kinematicBody, {x, 0.1f}, {0.2f, 0.4f});
                       }
                       if (step % 11 == 5 && s.made.size() > 3) s.remove(s.made[3]);
                       if (step % 20 == 10) {
                           s.made[1]->SetEnabled(!s.made[1]->IsEnabled());
                           s.made[1]->SetTransform({-8 + 2 * kStep * static_cast<float>(step), 0.3f}, 0);
                           s.pairs.invalidate();
                       }
                   },
                   400, 100},
        // A crowd of turning, wandering boxes and sensor circles over a field of posts and a floor
        // far wider than the board (too big for the cells), some leaving the board for good.
        MotionCase{
            "CrowdOverAFieldAndAFloor",
            [](Scene& s) {
                std::mt19937 random(7);
                std::uniform_real_distribution<float> place(-10, 10), speed(-3, 3), spin(-2, 2);
                for (int x = -10; x <= 10; x += 2)
                    for (int y = -10; y <= 10; y += 2)
                        s.box(b2_staticBody, {static_cast<float>(x), static_cast<float>(y)}, {0.3f, 0.3f});
                s.box(b2_staticBody, {0, -11}, {500, 0.5f});
                for (int i = 0; i < 40; ++i)
                    s.box(b2_kinematicBody, {place(random), place(random)}, {0.6f, 0.15f}, place(random),
                          {speed(random), speed(random)}, spin(random));
                for (int i = 0; i < 10; ++i)
                    s.circle(b2_kinematicBody, {place(random), place(random)}, 0.4f,
                             {speed(random), speed(random)});
                s.box(b2_kinematicBody, {0, 0}, {0.5f, 0.5f}, 0, {40, 0});  // off the board soon
            },
            [](Scene& s, int step) {
                if (step % 50 != 25) return;
                for (b2Body* b : s.made)  // turn the wanderers round now and then
                    if (b->GetType() == b2_kinematicBody) b->SetLinearVelocity(-b->GetLinearVelocity());
            },
            300, 300}),
    [](const auto& p) { return std::string(p.param.name); });

// The pairs kept from step to step stay near the moving shapes: a bar crossing a long row of posts
// is paired with the few it can reach soon, never with the whole row.
TEST(KinematicBroadPhase, KeepsOnlyThePairsNearTheMovingShapes) {
    Scene s;
    s.box(b2_kinematicBody, {-60, 0}, {0.75f, 0.2f}, 0, {1.5f, 0});
    for (int x = -50; x <= 50; ++x) s.box(b2_staticBody, {static_cast<float>(x), 0.7f}, {0.4f, 0.6f});
    size_t most = 0;
    for (int i = 0; i < 3000; ++i) {
        s.world.Step(kStep, 8, 3);
        s.pairs.update(s.world);
        most = std::max(most, s.pairs.keptPairs());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 6u);
}

}  // namespace
