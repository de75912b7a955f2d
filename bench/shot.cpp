// A whole shot on a game board: the engine against the same world stepped by Box2D alone.
//
// Both benchmarks copy every body and collider the engine put into its simulation into a bare
// b2World (tests/support/Box2DMirror.h: the same body types, poses, velocities, damping, masses,
// shapes, surfaces and sensors) and step it with the engine's step (0.02 s) and iterations (8, 3).
// Each iteration times the engine and the bare world side by side, taking turns to go first; the
// iteration's time is the engine's, `ratio` is the engine's time over Box2D's.
//
// WholeShotGameVsBox2D is a shot as the player makes it, on a level of the game's level file with
// its solution's drag (assets/Resources/Json/solutions.json): the game set up as a headless
// `--script` run, the drag played by the driver and held, then the timed part, the release and
// every frame of the three seconds of game time that follow (game components, effects, screens,
// routines, physics; nothing rendered). The bare world, copied at the moment of the release, loses
// the striker's inner box and gets the push in the step the engine's release lands in, then takes
// as many steps. Before the timing a separate pass compares both worlds after every frame:
// `same_steps` is how many steps every dynamic body kept exactly the same position and velocity in
// both (`steps` when the trajectories are identical throughout), `pot_step` the step by which the
// coin was potted (-1: not in the shot), `end_gap` how far apart the strikers ended. They part only
// where game code moves a body: the pot (the coin stopped and drawn into the pocket) or a moving
// obstacle (a kinematic body the game drives; in the bare world it keeps the velocity it had).
//
// WholeShotEngineVsBox2D is the physics alone: the engine's 150 fixed steps of a pushed striker on
// the board against the bare world's, shot after shot on the same board.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "bench/support/BenchEngine.h"
#include "bench/support/Solutions.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "scenes/GameScenes.h"
#include "tests/support/Box2DMirror.h"

using namespace engine;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

constexpr int kShotSteps = 150;
// Three seconds of game time at the driver's 60 frames a second.
constexpr int kShotFrames =
    static_cast<int>(tessaro::DragFromAnywhere::kTurnSeconds) * Time::kTargetFrameRate;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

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

/// Counts the fixed steps: its fixedUpdate runs once before each.
class StepCounter : public ComponentOf<StepCounter> {
  public:
    void fixedUpdate() override {
        ++steps;
        if (tessaro::DragFromAnywhere::MovesCount > movesBefore && pushStep < 0) pushStep = steps - 1;
    }
    std::int32_t movesBefore = tessaro::DragFromAnywhere::MovesCount;
    long long steps = 0;
    long long pushStep = -1;  // the first step after the release's push (which counts the move)
};

/// The solution's first drag of a level, as the driver's `drag` step takes it; null without one.
json solutionDrag(int level) {
    std::string error;
    auto solutions = bench_support::shippedSolutions(error);
    if (!solutions || !solutions->count(level) || solutions->at(level).shots.empty()) return json();
    return solutions->at(level).shots.front().toJson();
}

/// The game as a headless `--script` run sets it up, on the play scene of a level with the
/// solution's drag played and the pointer still down, the bare world copied from that moment.
struct HeldShot {
    BenchDir dir{"shot-game"};
    Engine engine{quietOptions(dir.path)};
    tessaro::app::ScriptDriver driver{engine};
    Rigidbody2D* striker = nullptr;
    StepCounter* counter = nullptr;
    std::unique_ptr<testing_support::Box2DMirror> bare;
    b2Body* bareStriker = nullptr;
    b2Vec2 push{0, 0};
    std::vector<std::pair<Rigidbody2D*, b2Body*>> bodies;
    std::string error;

    HeldShot(int level, const json& drag) {
        tessaro::app::setUpGame(engine, driver, {});
        engine.setRendering(false);
        engine.loadSceneNow("HomeScene");
        json held = drag;
        held["hold"] = true;
        std::string failure;
        if (driver.run(json::array({{{"level", level}}, {{"load", "PlayScene"}}, {{"drag", held}}}),
                       failure) != 0) {
            error = failure;
            return;
        }
        auto* aim = engine.findObjectOfType<tessaro::DragFromAnywhere>();
        if (GameObject* s = engine.findWithTag("Striker")) striker = s->getComponent<Rigidbody2D>();
        if (!aim || !striker || !tessaro::DragFromAnywhere::isDragged) {
            error = "the drag did not aim the striker";
            return;
        }
        counter = &engine.createObject("Bench step counter").addComponent<StepCounter>();
        bare = std::make_unique<testing_support::Box2DMirror>(engine);
        bareStriker = bare->body(*striker);
        // The push of the release: a force over one step, in the striker's own axes.
        const Vec3 p = aim->diff * tessaro::DragFromAnywhere::kPushPerUnit;
        push = bareStriker->GetWorldVector({p.x, p.y});
        for (GameObject* o : engine.allObjects())
            for (Rigidbody2D* rb : o->getComponents<Rigidbody2D>())
                if (b2Body* b = bare->body(*rb); b && b->GetType() == b2_dynamicBody)
                    bodies.emplace_back(rb, b);
    }

    /// The release and the frames of the shot; the steps they took. Kept out of line so that a
    /// profiler can collect this part alone (valgrind --toggle-collect='*shootInEngine*').
    [[gnu::noinline]] long long shootInEngine() {
        engine.require<Input>().injectRelease();
        for (int i = 0; i < kShotFrames; ++i) engine.frame();
        return counter->steps;
    }
    /// The bare world's side: as many steps, pushed before the step the engine pushed in.
    void stepBare(long long from, long long to, long long pushStep) {
        for (long long i = from; i < to; ++i) {
            if (i == pushStep) release();
            bare->step(Time::kFixedStep);
        }
    }
    /// The release: the striker's inner box (its polygon) leaves the simulation, the push is given.
    void release() {
        for (b2Fixture* f = bareStriker->GetFixtureList(); f;) {
            b2Fixture* next = f->GetNext();
            if (f->GetShape()->GetType() == b2Shape::e_polygon) bareStriker->DestroyFixture(f);
            f = next;
        }
        // Box2D gives the body the mass of its remaining shapes; the engine keeps the one asked
        // for, with the inertia the shapes imply scaled to it (as the copy was made).
        b2MassData md;
        bareStriker->GetMassData(&md);
        const float scale = md.mass > 0 ? striker->mass() / md.mass : 0;
        const float c2 = b2Dot(md.center, md.center);
        md.I = (md.I - md.mass * c2) * scale + striker->mass() * c2;
        md.mass = striker->mass();
        bareStriker->SetMassData(&md);
        bareStriker->ApplyForceToCenter(push, true);
    }
    /// True when every body has exactly the same position and velocity in both worlds.
    bool same() const {
        for (auto& [rb, b] : bodies) {
            const Vec2 p = rb->position(), v = rb->velocity();
            const b2Vec2 q = b->GetPosition(), w = b->GetLinearVelocity();
            if (p.x != q.x || p.y != q.y || v.x != w.x || v.y != w.y) return false;
        }
        return true;
    }
    double strikerGap() const {
        const Vec2 a = striker->position();
        const b2Vec2 b = bareStriker->GetPosition();
        return std::hypot(a.x - b.x, a.y - b.y);
    }
};

void WholeShotGameVsBox2D(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const json drag = solutionDrag(level);
    if (drag.is_null()) {
        state.SkipWithError("the level has no solution");
        return;
    }
    // The check, untimed: both worlds compared after every frame of one shot.
    long long steps = 0, sameSteps = -1, pushStep = 0, potStep = -1;
    double checkGap = 0;
    {
        HeldShot shot(level, drag);
        if (!shot.error.empty()) {
            state.SkipWithError(shot.error.c_str());
            return;
        }
        shot.engine.require<Input>().injectRelease();
        for (int i = 0; i < kShotFrames; ++i) {
            const long long before = shot.counter->steps;
            shot.engine.frame();
            shot.stepBare(before, shot.counter->steps, shot.counter->pushStep);
            if (sameSteps < 0 && !shot.same()) sameSteps = before;
            if (potStep < 0 && tessaro::CheckCollision::IsGameOver) potStep = shot.counter->steps;
        }
        steps = shot.counter->steps;
        pushStep = shot.counter->pushStep;
        if (pushStep < 0) {
            state.SkipWithError("the release pushed nothing");
            return;
        }
        if (sameSteps < 0) sameSteps = steps;
        checkGap = shot.strikerGap();
    }

    double engineTime = 0, bareTime = 0;
    size_t n = 0;
    for (auto _ : state) {
        HeldShot shot(level, drag);
        if (!shot.error.empty()) {
            state.SkipWithError(shot.error.c_str());
            return;
        }
        double e = 0, b = 0;
        auto inEngine = [&] {
            auto t0 = Clock::now();
            shot.shootInEngine();
            e = since(t0);
        };
        // The bare world pushes before the step the check found the engine pushing in.
        auto inBox2D = [&] {
            auto t0 = Clock::now();
            shot.stepBare(0, steps, pushStep);
            b = since(t0);
        };
        if (n++ % 2) {
            inEngine();
            inBox2D();
        } else {
            inBox2D();
            inEngine();
        }
        if (shot.counter->steps != steps || shot.counter->pushStep != pushStep) {
            state.SkipWithError("a shot took other steps than the check's");
            return;
        }
        engineTime += e;
        bareTime += b;
        state.SetIterationTime(e);
    }
    const double its = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineTime / its * 1e3;
    state.counters["box2d_ms"] = bareTime / its * 1e3;
    state.counters["ratio"] = bareTime > 0 ? engineTime / bareTime : 0;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["same_steps"] = static_cast<double>(sameSteps);
    state.counters["pot_step"] = static_cast<double>(potStep);
    state.counters["end_gap"] = checkGap;
}
BENCHMARK(WholeShotGameVsBox2D)
    ->Arg(1)
    ->Arg(26)
    ->Arg(47)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
