// Tile-map colliders: occupied cells merged into few rectangles that cover exactly those cells, and
// the shapes following edits of the map and moves of the grid that carries it.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

struct MergeCase {
    const char* name;
    std::vector<Vec3i> cells;
    size_t rects;
};

std::vector<Vec3i> block(int x0, int y0, int w, int h) {
    std::vector<Vec3i> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back({x, y, 0});
    return out;
}

std::vector<Vec3i> frame(int w, int h) {
    std::vector<Vec3i> out;
    for (Vec3i c : block(0, 0, w, h))
        if (c.x == 0 || c.y == 0 || c.x == w - 1 || c.y == h - 1) out.push_back(c);
    return out;
}

std::vector<Vec3i> plus(std::vector<Vec3i> a, const std::vector<Vec3i>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, CoversExactlyTheCellsWithFewRectangles) {
    const MergeCase& c = GetParam();
    testing_support::TestEngine t;
    GameObject& o = t->createObject("Map");
    auto& map = o.addComponent<Tilemap>();
    auto tile = wallTile();
    for (Vec3i cell : c.cells) map.setTile(cell, tile);

    std::vector<CellRect> rects = TilemapCollider2D::mergeCells(map);
    EXPECT_EQ(rects.size(), c.rects);
    std::set<std::pair<int, int>> want, got;
    for (Vec3i cell : c.cells) want.insert({cell.x, cell.y});
    for (const CellRect& r : rects) {
        ASSERT_GT(r.width, 0);
        ASSERT_GT(r.height, 0);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                EXPECT_TRUE(got.insert({x, y}).second) << "overlap at " << x << "," << y;
    }
    EXPECT_EQ(got, want);

    auto& collider = o.addComponent<TilemapCollider2D>();
    EXPECT_EQ(collider.simulatedShapeCount(), c.rects) << "one Box2D shape per rectangle";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Merge,
    ::testing::Values(MergeCase{"Empty", {}, 0}, MergeCase{"One", {{4, -2, 0}}, 1},
                      MergeCase{"Row", row(0, 0, 5), 1}, MergeCase{"Column", column(3, -2, 7), 1},
                      MergeCase{"Block", block(-3, -2, 4, 3), 1},
                      MergeCase{"LShape", plus(row(0, 0, 3), column(0, 1, 3)), 2},
                      MergeCase{"Frame", frame(6, 5), 4},
                      MergeCase{"Checker", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {2, 2, 0}}, 5},
                      MergeCase{"LayersCountOnce", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 1},
                      MergeCase{"Board", plus(frame(20, 17), block(5, 5, 4, 2)), 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TilemapCollider, FollowsEditsOfTheMap) {
    testing_support::TestEngine t;
    GameObject& wall = tileWall(*t, column(20, -5, 5));
    auto& map = *wall.getComponent<Tilemap>();
    auto& collider = *wall.getComponent<TilemapCollider2D>();
    Rigidbody2D& rb = ball(*t, {0, 0});
    rb.setVelocity({5, 0});
    steps(*t, 10);
    for (Vec3i c : column(5, -5, 5)) map.setTile(c, wallTile());
    steps(*t, 40);
    EXPECT_EQ(collider.simulatedShapeCount(), 2u);
    EXPECT_NEAR(rb.velocity().x, -5.0f, 1e-3f) << "bounced off the new cells";
    EXPECT_LT(rb.position().x, 4.5f + 0.01f);

    map.clearAllTiles();
    rb.setVelocity({5, 0});
    steps(*t, 200);
    EXPECT_EQ(collider.simulatedShapeCount(), 0u);
    EXPECT_GT(rb.position().x, 21.0f) << "nothing is left to stop it";
}

TEST(TilemapCollider, TakesTheGridsPlacement) {
    testing_support::TestEngine t;
    GameObject& grid = t->createObject("Grid");
    GameObject& tiles = t->createObject("TileMap 1", &grid);
    auto& map = tiles.addComponent<Tilemap>();
    for (Vec3i c : column(2, 0, 3)) map.setTile(c, wallTile());
    auto& collider = tiles.addComponent<TilemapCollider2D>();
    Physics2D& physics = t->require<Physics2D>();
    EXPECT_EQ(physics.overlapPoint({2.5f, 3.5f}), &collider);

    // Local cells [2,3] x [0,4]; scaled by 0.5, turned 90 degrees, moved by (1, 1).
    grid.transform().setLocalScale({0.5f, 0.5f, 1});
    grid.transform().setEulerAngles({0, 0, 90});
    grid.transform().setPosition({1, 1, 0});
    Bounds2D b = collider.bounds();
    EXPECT_NEAR(b.min.x, -1.0f, 1e-4f);
    EXPECT_NEAR(b.max.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.min.y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 2.5f, 1e-4f);
    EXPECT_EQ(physics.overlapPoint({0.9f, 2.25f}), &collider);
    EXPECT_EQ(physics.overlapPoint({-0.9f, 2.45f}), &collider);
    EXPECT_EQ(physics.overlapPoint({0, 2.6f}), nullptr);
    EXPECT_EQ(physics.overlapPoint({2.5f, 3.5f}), nullptr) << "nothing left at the old place";
}

}  // namespace
