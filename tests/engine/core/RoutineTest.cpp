// Routines: the first step runs at once, waits count frames and game seconds on the simulated clock,
// a routine ends with its owner, routines can be started and stopped by name and nested.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace engine;

namespace {
class Owner : public ComponentOf<Owner> {};

struct Probe {
    int steps = 0;
    double resumedAt = -1;
    bool finished = false;
};

Routine waitSeconds(Probe& p, Engine& e, float s) {
    ++p.steps;
    co_await WaitSeconds{s};
    ++p.steps;
    p.resumedAt = e.time().time;
    p.finished = true;
}
}  // namespace

TEST(Routines, FirstStepRunsWhenStarted) {
    testing_support::TestEngine t;
    auto& o = t->createObject("O").addComponent<Owner>();
    Probe p;
    o.startRoutine(waitSeconds(p, *t, 1.0f));
    EXPECT_EQ(p.steps, 1);
}

TEST(Routines, SecondsOfGameTimeOnTheSimulatedClock) {
    struct Case {
        float seconds;
        int expectFrame;  // frame (1-based) in which the routine resumes
    };
    for (Case c : {Case{0.0f, 1}, Case{0.5f, 30}, Case{1.0f, 60}, Case{3.0f, 180}}) {
        testing_support::TestEngine t;
        auto& o = t->createObject("O").addComponent<Owner>();
        Probe p;
        o.startRoutine(waitSeconds(p, *t, c.seconds));
        int frames = 0;
        while (!p.finished && frames < 1000) {
            t->frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.expectFrame) << "wait of " << c.seconds;
        EXPECT_GE(p.resumedAt + 1e-9, c.seconds);
    }
}

TEST(Routines, NextFrameAndConditionWaits) {
    testing_support::TestEngine t;
    auto& o = t->createObject("O").addComponent<Owner>();
    std::vector<long long> frames;
    bool go = false;
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        frames.push_back(t->time().frameCount);
        co_await NextFrame{};
        frames.push_back(t->time().frameCount);
        co_await WaitUntil{[&] { return go; }};
        frames.push_back(t->time().frameCount);
    };
    o.startRoutine(r());
    EXPECT_TRUE(frames.empty());
    t->frame();
    t->frame();
    EXPECT_EQ(frames, (std::vector<long long>{0, 1}));
    t->runFrames(3);
    EXPECT_EQ(frames.size(), 2u);
    go = true;
    t->frame();
    EXPECT_EQ(frames.size(), 3u);
}

TEST(Routines, EndWithTheirOwnerAndOnDeactivation) {
    testing_support::TestEngine t;
    auto& obj = t->createObject("O");
    auto& o = obj.addComponent<Owner>();
    int ticks = 0;
    struct Guard {
        bool* flag;
        ~Guard() { *flag = true; }
    };
    bool localsDestroyed = false;
    auto r = [&]() -> Routine {
        Guard g{&localsDestroyed};
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    o.startRoutine(r());
    t->runFrames(3);
    EXPECT_EQ(ticks, 4);
    t->destroy(obj);
    t->runFrames(3);
    EXPECT_LE(ticks, 5);
    EXPECT_TRUE(localsDestroyed) << "the routine's frame is freed with its owner";
    EXPECT_EQ(t->routines().count(), 0u);

    auto& o2 = t->createObject("P").addComponent<Owner>();
    int ticks2 = 0;
    auto r2 = [&]() -> Routine {
        for (;;) {
            ++ticks2;
            co_await NextFrame{};
        }
    };
    o2.startRoutine(r2());
    o2.gameObject().setActive(false);
    t->runFrames(2);
    EXPECT_EQ(ticks2, 1) << "deactivating the object stops its routines";
    EXPECT_EQ(o2.startRoutine(r2()), 0u) << "an inactive object starts no routine";
}

TEST(Routines, ByNameNestedAndStoppedFromInside) {
    testing_support::TestEngine t;
    auto& o = t->createObject("O").addComponent<Owner>();
    std::vector<std::string> log;
    o.registerRoutine("resetme", [&](Component&) -> Routine {
        log.push_back("reset start");
        co_await WaitSeconds{3};
        log.push_back("reset end");
    });
    EXPECT_NE(o.startRoutine(std::string_view("resetme")), 0u);
    EXPECT_EQ(o.startRoutine(std::string_view("nope")), 0u);
    EXPECT_TRUE(t->log().contains("nope"));
    o.stopRoutine(std::string_view("resetme"));
    t->runSeconds(4);
    EXPECT_EQ(log, (std::vector<std::string>{"reset start"}));

    auto child = [&]() -> Routine {
        log.push_back("child");
        co_await NextFrame{};
        log.push_back("child done");
    };
    auto parent = [&]() -> Routine {
        co_await child();
        log.push_back("parent after child");
        o.stopAllRoutines();  // stopping itself from inside is safe
        co_await NextFrame{};
        log.push_back("never");
    };
    log.clear();
    o.startRoutine(parent());
    t->runFrames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "parent after child"}));
}

TEST(Routines, ExceptionEndsTheRoutineWithALogLine) {
    testing_support::TestEngine t;
    auto& o = t->createObject("O").addComponent<Owner>();
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("bad data");
    };
    o.startRoutine(r(), "faulty");
    t->runFrames(2);
    EXPECT_TRUE(t->log().contains("bad data"));
    EXPECT_EQ(t->routines().count(), 0u);
}

TEST(Routines, RealtimeWaitsRunOnWhileGameTimeStandsStill) {
    testing_support::TestEngine t;
    auto& o = t->createObject("O").addComponent<Owner>();
    Probe game, real;
    o.startRoutine(waitSeconds(game, *t, 0.5f));
    o.startRoutine([](Probe& p, Engine& e) -> Routine {
        co_await WaitSecondsRealtime{0.5f};
        p.resumedAt = e.time().realtimeSinceStartup;
        p.finished = true;
    }(real, *t));
    t->mutableTime().timeScale = 0;
    t->runFrames(29);
    EXPECT_FALSE(real.finished);
    t->runFrames(1);
    EXPECT_TRUE(real.finished) << "half a second of real time is 30 frames";
    EXPECT_NEAR(real.resumedAt, 0.5, 1e-6);
    t->runFrames(600);
    EXPECT_FALSE(game.finished) << "game time stood still";
    t->mutableTime().timeScale = 1;
    t->runFrames(30);
    EXPECT_TRUE(game.finished);
}

TEST(Routines, RunSecondsCountsTheClockAlsoWhileGameTimeStandsStill) {
    testing_support::TestEngine t;
    t->runSeconds(0.5);
    EXPECT_EQ(t->time().frameCount, 30);
    t->mutableTime().timeScale = 0;
    t->runSeconds(1.0);  // ends: the clock runs on while the game stands still
    EXPECT_EQ(t->time().frameCount, 90);
    EXPECT_NEAR(t->time().time, 0.5, 1e-9);
}
