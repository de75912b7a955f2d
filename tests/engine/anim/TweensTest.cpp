// Tweens: values along each easing curve at chosen times, the last step and the completion, a new
// tween under a running key replacing the old one, and silent cancellation when the object goes.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/anim/Tweens.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Records what a tween does. The callbacks hold a pointer to this object, so it must stay in place
// and outlive each tween that can still call it.
struct Trace {
    std::vector<Vec2> steps;
    int completions = 0;
    Tween tween(Vec2 from, Vec2 to, float duration, Ease ease = Ease::Linear) {
        // Both callbacks are preset, but the result is a plain value, so a test can swap one
        // before handing it to run.
        return Tween{.from = from,
                     .to = to,
                     .duration = duration,
                     .ease = ease,
                     .onStep = [this](Vec2 v) { steps.push_back(v); },
                     .onComplete = [this] { ++completions; }};
    }
};

struct TweenFixture : ::testing::Test {
    testing_support::TestEngine t;
    GameObject& obj = t->createObject("Coin");
    // Looks the service up in the engine on each call rather than keeping a reference in the
    // fixture.
    Tweens& tweens() { return t->require<Tweens>(); }
};

/// Starts a tween from inside a component's update, the way game code does.
class Starter : public ComponentOf<Starter> {
  public:
    // Runs in the next update and is then cleared. Tests use it to act in the middle of a frame
    // instead of between frames.
    std::function<void()> once;
    void update() override {
        // The function is taken out before it is called, so it runs a single time even if it
        // throws, and it may store a new one for the following update.
        if (once) std::exchange(once, nullptr)();
    }
};

}  // namespace

TEST(Easing, CurvesAtQuarterPoints) {
    // Reference values worked out from each curve's closed form.
    struct Case {
        Ease ease;
        float at25, at50, at75;
    };
    // The values can be checked by hand: InQuad at 0.25 is 0.25 squared, 0.0625, and OutQuad is 1
    // - 0.75 squared, 0.4375. In and Out forms mirror each other, so InBack at 0.25 equals 1 -
    // OutBack at 0.75, or -0.0641365. Back and elastic curves leave the range 0 to 1 on purpose.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f, 0.75f},
        {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
        {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
        {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
        {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
        {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
        {Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
        {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
        {Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
        {Ease::OutElastic, 0.9116117f, 1.015625f, 1.0055243f},
        {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641365f},
        {Ease::InBack, -0.0641365f, -0.0876975f, 0.1825903f},
        {Ease::OutBounce, 0.47265625f, 0.765625f, 0.97265625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(easeName(c.ease)));
        // The ends are compared exactly, unlike the points between them, because a tween has to
        // start and finish on its given values without rounding.
        EXPECT_EQ(ease(c.ease, 0), 0.0f);
        EXPECT_NEAR(ease(c.ease, 0.25f), c.at25, 2e-6f);
        EXPECT_NEAR(ease(c.ease, 0.5f), c.at50, 2e-6f);
        EXPECT_NEAR(ease(c.ease, 0.75f), c.at75, 2e-6f);
        EXPECT_EQ(ease(c.ease, 1), 1.0f);
        EXPECT_EQ(ease(c.ease, 7), 1.0f) << "progress is clamped";
        // Each listed curve's name must lead back to the same curve, while an unknown name gives
        // an empty result.
        EXPECT_EQ(easeFromName(easeName(c.ease)), c.ease);
    }
    EXPECT_FALSE(easeFromName("wobble"));
}

TEST_F(TweenFixture, ValuesFollowTheCurveOnGameTime) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutCubic, Ease::OutElastic, Ease::OutBack}) {
        SCOPED_TRACE(std::string(easeName(e)));
        Trace tr;
        // The same key serves each curve in turn. That works because the previous tween has ended
        // by then, which also means its local trace is no longer called.
        tweens().run(obj, "k", tr.tween({2, 4}, {12, -16}, 1.0f, e));
        for (int frames : {15, 15, 15, 15}) t->runFrames(frames);
        // One step per frame and none at progress 0: the first step comes at 1/60, so frame n is
        // found at index n - 1.
        ASSERT_EQ(tr.steps.size(), 60u);
        for (int frame : {15, 30, 45}) {
            float s = ease(e, frame / 60.0f);
            Vec2 v = tr.steps[static_cast<size_t>(frame - 1)];
            // The range is 10 in x and -20 in y. For the linear curve at frame 15, s is 0.25,
            // giving 4.5 and -1. Overshooting curves go beyond the end value here, so the steps
            // must not be clamped to the range.
            EXPECT_NEAR(v.x, 2 + 10 * s, 1e-3f) << "frame " << frame;
            EXPECT_NEAR(v.y, 4 - 20 * s, 1e-3f) << "frame " << frame;
        }
        EXPECT_EQ(tr.steps.back(), (Vec2{12, -16})) << "the last step is the end value exactly";
        EXPECT_EQ(tr.completions, 1);
    }
}

TEST_F(TweenFixture, CompletesOnceAfterTheLastStepAndIsForgotten) {
    Trace tr;
    bool stepsDoneAtCompletion = false;
    Tween tw = tr.tween({0, 0}, {1, 1}, 0.25f, Ease::InSine);
    // Replaces the preset completion so that the order is observed from inside the callback;
    // looking afterwards could not tell whether the final step came before it.
    tw.onComplete = [&] {
        ++tr.completions;
        stepsDoneAtCompletion = tr.steps.size() == 15 && tr.steps.back() == Vec2{1, 1};
    };
    tweens().run(obj, "MovePlayer", tw);
    EXPECT_TRUE(tweens().isRunning(obj, "MovePlayer"));
    // A quarter second is 15 frames, so 14 leave the tween one step short.
    t->runFrames(14);
    EXPECT_EQ(tr.completions, 0);
    t->runFrames(1);
    EXPECT_EQ(tr.completions, 1);
    EXPECT_TRUE(stepsDoneAtCompletion);
    // Extra frames show that a finished tween neither steps nor completes again, and that its key
    // has been freed.
    t->runFrames(30);
    EXPECT_EQ(tr.completions, 1);
    EXPECT_EQ(tr.steps.size(), 15u);
    EXPECT_FALSE(tweens().isRunning(obj, "MovePlayer"));
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenFixture, StartedDuringAFrameStepsFromTheNextFrame) {
    Trace tr;
    auto& s = obj.addComponent<Starter>();
    s.once = [&] { tweens().run(obj, "k", tr.tween({0, 0}, {6, 0}, 0.1f)); };
    // The update in this frame starts the tween, which must not step until the next one, or it
    // would lose a frame of its duration.
    t->frame();
    EXPECT_TRUE(tr.steps.empty());
    t->frame();
    ASSERT_EQ(tr.steps.size(), 1u);
    // The duration is 6 frames over a distance of 6, so the first step lands on 1.
    EXPECT_NEAR(tr.steps[0].x, 1.0f, 1e-4f);

    Trace zero;
    // With no duration there is no progress to divide: the next frame gives one step straight to
    // the end value and completes.
    tweens().run(obj, "now", zero.tween({0, 0}, {3, 3}, 0));
    t->frame();
    EXPECT_EQ(zero.steps, (std::vector<Vec2>{{3, 3}}));
    EXPECT_EQ(zero.completions, 1);
}

TEST_F(TweenFixture, NewTweenUnderARunningKeyReplacesTheOld) {
    GameObject& other = t->createObject("Other");
    Trace old, fresh, otherKey, otherObject;
    // A tween is identified by object and key together. The other two share one half of that pair
    // each, so a lookup by key or object alone would wrongly cancel them.
    tweens().run(obj, "slide", old.tween({0, 0}, {1, 0}, 0.5f));
    tweens().run(obj, "fade", otherKey.tween({0, 0}, {1, 0}, 0.5f));
    tweens().run(other, "slide", otherObject.tween({0, 0}, {1, 0}, 0.5f));
    t->runFrames(10);
    tweens().run(obj, "slide", fresh.tween({5, 5}, {6, 6}, 0.5f));
    // Each tween needs 30 frames, so 40 more finish both the new one and the two started earlier.
    t->runFrames(40);
    EXPECT_EQ(old.steps.size(), 10u);
    EXPECT_EQ(old.completions, 0) << "a replaced tween never completes";
    EXPECT_EQ(fresh.completions, 1);
    // The replacement starts from its own start value and does not continue from where the old one
    // stood.
    EXPECT_GT(fresh.steps.front().x, 5.0f);
    EXPECT_EQ(otherKey.completions, 1) << "another key on the same object is untouched";
    EXPECT_EQ(otherObject.completions, 1) << "the same key on another object is untouched";
}

TEST_F(TweenFixture, GoneObjectCancelsItsTweensSilently) {
    Trace mid, marked;
    GameObject& child = t->createObject("Child", &obj);
    // The tween belongs to the child while the parent is destroyed, so cancellation has to reach
    // down the hierarchy.
    tweens().run(child, "k", mid.tween({0, 0}, {1, 0}, 0.5f));
    t->runFrames(5);
    t->destroy(obj);  // the child goes with it
    t->frame();
    t->runFrames(60);
    EXPECT_EQ(mid.steps.size(), 5u) << "no step in the frame it was marked for destruction";
    EXPECT_EQ(mid.completions, 0);
    EXPECT_EQ(tweens().count(), 0u);

    // Marked for destruction during an update: its tween takes no further step.
    GameObject& piece = t->createObject("Piece");
    auto& s = piece.addComponent<Starter>();
    tweens().run(piece, "k", marked.tween({0, 0}, {1, 0}, 1.0f));
    t->frame();
    // Destruction is requested in the object's own update. Tweens must step after updates and
    // check for this, otherwise the count would reach 2.
    s.once = [&] { t->destroy(piece); };
    t->frame();
    EXPECT_EQ(marked.steps.size(), 1u);
    EXPECT_EQ(marked.completions, 0);
}

TEST_F(TweenFixture, CallbacksMayChainCancelAndFail) {
    // A completion that starts the next tween under the same key.
    Trace second;
    // There is no step callback here, so a tween has to run with that one left empty. The
    // completion reuses the key of the tween just ending, and cleaning up the first must not
    // remove the second.
    Tween first{.from = {0, 0}, .to = {1, 0}, .duration = 0.05f, .onComplete = [&] {
                    tweens().run(obj, "path", second.tween({1, 0}, {1, 1}, 0.05f));
                }};
    tweens().run(obj, "path", first);
    // Each part takes about 3 frames and the second steps from the frame after its start, so 10
    // frames cover both.
    t->runFrames(10);
    EXPECT_EQ(second.completions, 1);

    // A step that cancels its own tween: no completion.
    int completions = 0, steps = 0;
    // The callback removes the very tween that is being stepped, so the service must not go on
    // using it as live afterwards.
    tweens().run(obj, "self",
                 {.duration = 1,
                  .onStep =
                      [&](Vec2) {
                          ++steps;
                          tweens().cancel(obj, "self");
                      },
                  .onComplete = [&] { ++completions; }});
    t->runFrames(5);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(completions, 0);

    // A step that throws ends its tween with a log line; the frame goes on.
    tweens().run(obj, "bad", {.duration = 1, .onStep = [](Vec2) { throw std::runtime_error("boom"); }});
    t->runFrames(3);
    EXPECT_TRUE(t->log().contains("boom"));
    EXPECT_FALSE(tweens().isRunning(obj, "bad"));
}
