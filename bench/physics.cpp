// 2D physics figures: one fixed step of a board with 10 bouncing balls and 300 occupied tile cells
// (merged into few shapes, or scattered so that nothing merges), a step that first rebuilds the
// tile-map collider after an edit, and the cost growth of moving obstacles: one unrendered game
// frame of a board with 2, 20 or 200 of the game's moving bars.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/Tilemap.h"
#include "game/Obstacle.h"
#include "scenes/PlaySceneData.h"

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

/// Counts the contacts a bar hears (each turns it back).
class TurnCounter : public ComponentOf<TurnCounter> {
  public:
    void onCollisionEnter2D(const Collision2D&) override { ++turns; }
    long long turns = 0;
};

/// A walled board of moving bars at the same density whatever their number: lanes of up to 10 bars
/// 3 units apart, 1.2 units between lanes, each bar the game's obstacle (a kinematic body with a
/// box, driven by the game's Obstacle component at its speed). Neighbours start heading for each
/// other, so that bars meet bars and the walls all the time, as on a crowded level.
struct MovingBars {
    static constexpr int kPerLane = 10;
    static constexpr float kAcross = 3.0f, kBetweenLanes = 1.2f;

    BenchDir dir{"bars"};
    Engine engine{quietOptions(dir.path)};
    std::vector<TurnCounter*> bars;

    explicit MovingBars(int count) {
        engine.setRendering(false);
        const int perLane = std::min(count, kPerLane);
        const int lanes = (count + perLane - 1) / perLane;
        const int width = static_cast<int>(std::ceil(static_cast<float>(perLane) * kAcross)) + 2;
        const int height = static_cast<int>(std::ceil(static_cast<float>(lanes) * kBetweenLanes)) + 2;
        GameObject& grid = engine.createObject("Grid");
        GameObject& tiles = engine.createObject("TileMap 1", &grid);
        auto& map = tiles.addComponent<Tilemap>();
        auto tile = std::make_shared<Tile>();
        tile->name = "Wall";
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1) map.setTile({x, y, 0}, tile);
        tiles.addComponent<TilemapCollider2D>();

        const engine::PhysicsMaterial2D surface{tessaro::PlaySceneData::kPieceFriction,
                                                tessaro::PlaySceneData::kPieceBounciness};
        for (int i = 0; i < count; ++i) {
            const int lane = i / perLane, place = i % perLane;
            GameObject& o = engine.createObject("Obstacle " + std::to_string(i));
            o.setTag(place % 2 == 0 ? "Obstacle_Right" : "Obstacle_Left");
            o.transform().setPosition({1.0f + kAcross * (static_cast<float>(place) + 0.5f),
                                       1.0f + kBetweenLanes * (static_cast<float>(lane) + 0.5f), 0});
            auto& body = o.addComponent<Rigidbody2D>();
            body.setBodyType(RigidbodyType2D::Kinematic);
            body.setGravityScale(0);
            body.setSharedMaterial(surface);
            o.addComponent<BoxCollider2D>().setSize(
                {tessaro::PlaySceneData::kObstacleLength, tessaro::PlaySceneData::kObstacleThickness});
            o.addComponent<tessaro::Obstacle>().speed = tessaro::PlaySceneData::kObstacleSpeed;
            bars.push_back(&o.addComponent<TurnCounter>());
        }
        engine.runFrames(60);  // a second of play: the bars have met each other and the walls
    }

    long long turns() const {
        long long n = 0;
        for (const TurnCounter* b : bars) n += b->turns;
        return n;
    }
};

// One unrendered frame of the game (fixed steps, the bars' movement, contact notices) with N bars.
// `turns_in_600_frames` and `x_sum` come from a separate untimed run of ten seconds on a new board:
// the same figures before and after a change of the physics mean the same motion.
void FrameWithMovingBars(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    long long checkTurns = 0;
    double xSum = 0;
    {
        MovingBars check(count);
        check.engine.runFrames(600);
        checkTurns = check.turns();
        for (const TurnCounter* b : check.bars) xSum += b->transform().position().x;
    }
    MovingBars board(count);
    for (auto _ : state) board.engine.frame();
    state.counters["bars"] = count;
    state.counters["turns_in_600_frames"] = static_cast<double>(checkTurns);
    state.counters["x_sum"] = xSum;
}
BENCHMARK(FrameWithMovingBars)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
