#pragma once
// Whether two fixtures that Box2D makes no contacts for (neither on a dynamic body) touch, decided
// as Box2D's own contacts would; and a query that collects every fixture whose bounds overlap a
// box. Shared by the engine's kinematic pass and tools that replay it on plain Box2D worlds.

#include <box2d/box2d.h>

#include <vector>

namespace engine {

/// For solid pairs also the manifold, with `a` and `b` put in the order it was made in.
bool touchingPair(b2Fixture*& a, b2Fixture*& b, b2Manifold& m);

/// Collects the fixtures a world's AABB query reports.
class FixtureQuery final : public b2QueryCallback {
  public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        return true;
    }
};

}  // namespace engine
