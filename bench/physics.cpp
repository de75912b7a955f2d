// 2D physics figures: one fixed step of a board with 10 bouncing balls and 300 occupied tile cells
// (merged into few shapes, or scattered so that nothing merges), and a step that first rebuilds the
// tile-map collider after an edit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/Tilemap.h"

using namespace engine;
namespace fs = std::filesystem;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

constexpr int kWidth = 30, kHeight = 22;
constexpr size_t kCells = 300;

/// 300 cells: the board's frame (100 cells) and 50 pillars of 2x2 cells inside; or (scattered) the
/// frame and 200 single cells in a checker pattern that touch no other, the worst case for merging.
std::vector<Vec3i> boardCells(bool scattered) {
    std::vector<Vec3i> cells;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) cells.push_back({x, y, 0});
    if (scattered) {
        for (int y = 2; y < kHeight - 2; ++y)
            for (int x = 2; x < kWidth - 2 && cells.size() < kCells; ++x)
                if ((x + y) % 2 == 0) cells.push_back({x, y, 0});
    } else {
        for (int y = 2; y + 1 < kHeight - 1; y += 3)
            for (int x = 2; x + 1 < kWidth - 1 && cells.size() < kCells; x += 3)
                for (Vec3i c :
                     {Vec3i{x, y, 0}, Vec3i{x + 1, y, 0}, Vec3i{x, y + 1, 0}, Vec3i{x + 1, y + 1, 0}})
                    cells.push_back(c);
    }
    return cells;
}

struct Board {
    BenchDir dir{"physics"};
    Engine engine{quietOptions(dir.path)};
    Physics2D* physics = nullptr;
    TilemapCollider2D* walls = nullptr;
    Tilemap* map = nullptr;
    std::vector<Vec3i> cells;

    explicit Board(bool scattered) {
        physics = &engine.require<Physics2D>();
        GameObject& grid = engine.createObject("Grid");
        GameObject& tiles = engine.createObject("TileMap 1", &grid);
        map = &tiles.addComponent<Tilemap>();
        auto tile = std::make_shared<Tile>();
        tile->name = "Wall";
        cells = boardCells(scattered);
        for (Vec3i c : cells) map->setTile(c, tile);
        walls = &tiles.addComponent<TilemapCollider2D>();

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> speed(-20.0f, 20.0f);
        int placed = 0;
        for (int y = 1; y < kHeight - 1 && placed < 10; ++y)
            for (int x = 1; x < kWidth - 1 && placed < 10; ++x) {
                if (map->hasTile({x, y, 0}) || (x + y) % 5 != 0) continue;
                GameObject& o = engine.createObject("Ball " + std::to_string(placed));
                o.transform().setPosition({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0});
                auto& rb = o.addComponent<Rigidbody2D>();
                auto& c = o.addComponent<CircleCollider2D>();
                c.setRadius(0.3f);
                c.setSharedMaterial(PhysicsMaterial2D{0.0f, 1.0f});
                rb.setVelocity({speed(rng), speed(rng)});
                ++placed;
            }
    }
};

void StepBoard(benchmark::State& state, bool scattered) {
    Board board(scattered);
    for (int i = 0; i < 50; ++i) board.physics->fixedStep(Time::kFixedStep);  // let the balls spread
    for (auto _ : state) board.physics->fixedStep(Time::kFixedStep);
    state.counters["cells"] = static_cast<double>(board.map->tileCount());
    state.counters["shapes"] = static_cast<double>(board.walls->simulatedShapeCount());
    state.counters["bodies"] = static_cast<double>(board.physics->bodyCount());
}

void StepBoard10Balls300Cells(benchmark::State& state) {
    StepBoard(state, false);
}
BENCHMARK(StepBoard10Balls300Cells)->Unit(benchmark::kMicrosecond);

void StepBoard10Balls300ScatteredCells(benchmark::State& state) {
    StepBoard(state, true);
}
BENCHMARK(StepBoard10Balls300ScatteredCells)->Unit(benchmark::kMicrosecond);

// A step after one cell of the 300 was edited: the collider is rebuilt, then the world steps.
void StepAfterTileEdit300Cells(benchmark::State& state) {
    Board board(false);
    auto tile = std::make_shared<Tile>();
    Vec3i probe{kWidth / 2, kHeight - 2, 0};
    bool on = false;
    for (auto _ : state) {
        on = !on;
        board.map->setTile(probe, on ? tile : nullptr);
        board.physics->fixedStep(Time::kFixedStep);
    }
    state.counters["shapes"] = static_cast<double>(board.walls->simulatedShapeCount());
}
BENCHMARK(StepAfterTileEdit300Cells)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
