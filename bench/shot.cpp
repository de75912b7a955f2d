// A whole shot on a game board: the engine's physics against the same world stepped by Box2D alone.
//
// The board is the real play scene on a level of the game's level file. Once it is built, every
// body and collider the engine put into its simulation is copied into a bare b2World
// (tests/support/Box2DMirror.h). Both get the same push on the striker and then take the same 150
// steps of 0.02 s (the three seconds a shot lasts) with the same iterations, shot after shot, the
// two taking turns to go first. The figure is the time of the engine's steps over the time of
// Box2D's (`ratio`); `end_gap` is how far apart the two strikers got (0 when the engine steps
// exactly the world Box2D would).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "scenes/GameScenes.h"
#include "tests/support/Box2DMirror.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

constexpr int kShotSteps = 150;

/// The play scene on a level, its first frames run, nothing pushed yet.
struct Board {
    BenchDir dir{"shot"};
    Engine engine{quietOptions(dir.path)};
    Physics2D* physics = nullptr;
    Rigidbody2D* striker = nullptr;

    explicit Board(int level) {
        tessaro::RegisterGameScenes(engine);
        engine.exposed().set("SELECTED_LEVEL", level);
        engine.loadSceneNow("PlayScene");
        engine.runFrames(2);
        physics = engine.find<Physics2D>();
        if (GameObject* s = engine.findWithTag("Striker")) striker = s->getComponent<Rigidbody2D>();
    }
};

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void WholeShotEngineVsBox2D(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Board board(level);
    if (!board.physics || !board.striker) {
        state.SkipWithError("the play scene has no striker in the simulation");
        return;
    }
    testing_support::Box2DMirror bare(board.engine);
    b2Body* bareStriker = bare.body(*board.striker);
    // Shot after shot on the same board, in both worlds alike, each pushed another way.
    const Vec2 pushes[] = {{-3.5f, 9.0f}, {4.0f, 6.0f}, {-2.0f, -8.0f}, {6.0f, -3.0f}};
    double engineTime = 0, bareTime = 0, gap = 0;
    size_t shot = 0;
    for (auto _ : state) {
        const Vec2 push = pushes[shot++ % std::size(pushes)];
        board.striker->addForce(push, ForceMode2D::Impulse);
        bareStriker->ApplyLinearImpulseToCenter({push.x, push.y}, true);

        auto inEngine = [&] {
            auto t0 = Clock::now();
            for (int i = 0; i < kShotSteps; ++i) board.physics->fixedStep(Time::kFixedStep);
            return since(t0);
        };
        auto inBox2D = [&] {
            auto t0 = Clock::now();
            for (int i = 0; i < kShotSteps; ++i) bare.step(Time::kFixedStep);
            return since(t0);
        };
        double e = 0, b = 0;
        if (shot % 2) {
            e = inEngine();
            b = inBox2D();
        } else {
            b = inBox2D();
            e = inEngine();
        }

        engineTime += e;
        bareTime += b;
        Vec2 a = board.striker->position();
        b2Vec2 p = bareStriker->GetPosition();
        gap = std::max(gap, static_cast<double>(std::hypot(a.x - p.x, a.y - p.y)));
        state.SetIterationTime(e);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineTime / n * 1e3;
    state.counters["box2d_ms"] = bareTime / n * 1e3;
    state.counters["ratio"] = bareTime > 0 ? engineTime / bareTime : 0;
    state.counters["end_gap"] = gap;
    state.counters["bodies"] = bare.bodyCount();
}
// Level 1: walls only; 26 and 47: walls and obstacles.
BENCHMARK(WholeShotEngineVsBox2D)->Arg(1)->Arg(26)->Arg(47)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
