// Animators: triggers move a small state machine, targets apply on entry, keyframed clips play on the
// object and its children, exit-time transitions lead back, and bad data or unknown triggers are
// survived.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Animators.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

using P = AnimatedProperty;

/// A settings-button-like machine: Idle, a half-second Open clip that returns to Idle at its end,
/// Closed (reached from any state) and a looping Pulse.
std::shared_ptr<AnimatorController> buttonController() {
    // Controller shared by most tests below. Idle, listed first, is where the machine starts
    // because no default state is named. An entry without a path acts on the animator's own
    // object, while "Icon" names the child that the fixture creates.
    auto c = std::make_shared<AnimatorController>();
    // Plain states set their values once on entry through targets, while clip states write keyed
    // values as time passes. Position keys 0 to 2 over 0.5 s move 4 units per second, so at 0.1 s
    // y is 0.4. The Active track holds each value until its next key, so the icon stays shown up
    // to 0.4 s.
    c->states = {
        {.name = "Idle",
         .targets = {{.property = P::Scale, .value = Vec3{1, 1, 1}},
                     {.path = "Icon", .property = P::Active, .value = true}}},
        {.name = "Open",
         .clip = {.tracks = {{.property = P::Position, .keys = {{0, Vec3{0, 0, 0}}, {0.5f, Vec3{0, 2, 0}}}},
                             {.path = "Icon",
                              .property = P::Rotation,
                              .keys = {{0, Vec3{0, 0, 0}}, {0.25f, Vec3{0, 0, 90}}}},
                             {.path = "Icon", .property = P::Active, .keys = {{0, true}, {0.4f, false}}}},
                  .events = {{0.25f, "Half"}}}},
        {.name = "Closed", .targets = {{.path = "Icon", .property = P::Active, .value = false}}},
        {.name = "Pulse",
         .clip = {.tracks = {{.property = P::Scale,
                              .keys = {{0, Vec3{1, 1, 1}}, {0.1f, Vec3{2, 2, 1}}, {0.2f, Vec3{1, 1, 1}}}}},
                  .events = {{0, "Beat"}}},
         .loop = true},
    };
    // An empty source matches whichever state is current, so "Close" works from Open as well as
    // Idle. The exit time counts clip lengths rather than seconds: 1 means the end of the
    // half-second Open clip. Triggers named "Idle" and "Pulse" each work from a single state,
    // which the tests on waiting triggers rely on.
    c->transitions = {
        {.from = "Idle", .to = "Open", .trigger = "Open"},
        {.from = "Open", .to = "Idle", .exitTime = 1},
        {.from = "", .to = "Closed", .trigger = "Close"},
        {.from = "Closed", .to = "Idle", .trigger = "Idle"},
        {.from = "Idle", .to = "Pulse", .trigger = "Pulse"},
    };
    return c;
}

// The engine is declared first because the members after it are references to objects it creates
// and owns. The child must be called "Icon" for the controller's paths to find it.
struct AnimatorFixture : ::testing::Test {
    testing_support::TestEngine t;
    GameObject& button = t->createObject("Button");
    GameObject& icon = t->createObject("Icon", &button);
    Animator& anim = button.addComponent<Animator>();
    // The controller is assigned without running a frame, so each test decides when the first
    // state's targets are applied.
    void SetUp() override { anim.setController(buttonController()); }
    Vec3 pos() const { return button.transform().localPosition(); }
};

}  // namespace

TEST_F(AnimatorFixture, StartsInTheDefaultStateWithItsTargets) {
    // Scale and visibility start away from Idle's targets, so the checks after the frame can pass
    // only if entering the state really wrote them.
    button.transform().setLocalScale({3, 3, 3});
    icon.setActive(false);
    // The state name is already readable before the first frame.
    EXPECT_EQ(anim.currentState(), "Idle");
    t->frame();
    EXPECT_EQ(anim.currentState(), "Idle");
    EXPECT_EQ(button.transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(icon.activeSelf());
}

TEST_F(AnimatorFixture, TriggerPlaysTheKeyframedClipAndExitTimeLeadsBack) {
    t->frame();
    anim.setTrigger("Open");
    t->frame();  // enters Open at time 0
    EXPECT_EQ(anim.currentState(), "Open");
    EXPECT_FALSE(anim.isTriggerSet("Open")) << "the transition used the trigger";
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    struct Sample {
        int frames;  // since entering Open
        float y, iconAngle;
        bool iconActive;
    };
    // Counts the frames already run since entry, so each sample advances by the difference: 6,
    // then 9, then 9.
    int done = 0;
    // At 60 frames a second, 6 frames are 0.1 s: y is 2 * 0.1 / 0.5 = 0.4 and the angle is 90 *
    // 0.1 / 0.25 = 36. At 15 frames the angle reaches its last key and stays 90 from there on. At
    // 24 frames, 0.4 s, the Active key hides the icon.
    for (Sample s : {Sample{6, 0.4f, 36, true}, Sample{15, 1.0f, 90, true}, Sample{24, 1.6f, 90, false}}) {
        t->runFrames(s.frames - done);
        done = s.frames;
        EXPECT_EQ(anim.currentState(), "Open") << s.frames;
        EXPECT_NEAR(pos().y, s.y, 1e-4f) << s.frames;
        EXPECT_NEAR(icon.transform().localEulerAngles().z, s.iconAngle, 1e-2f) << s.frames;
        EXPECT_EQ(icon.activeSelf(), s.iconActive) << s.frames;
    }
    // Six more frames reach 0.5 s, where the exit time is met. The final position key has to be
    // written before the state is left, or y would stop short of 2.
    t->runFrames(30 - done);  // the clip's end: last keys applied, then back to Idle
    EXPECT_EQ(anim.currentState(), "Idle");
    // Idle has no position target, so the clip's last value remains. Visibility differs because
    // Idle does set it, overriding the false left by the clip.
    EXPECT_EQ(pos(), (Vec3{0, 2, 0}));
    EXPECT_TRUE(icon.activeSelf()) << "Idle's target shows the icon again";
}

TEST_F(AnimatorFixture, UnknownTriggersAreIgnoredAndKnownOnesWaitUntilUsed) {
    t->frame();
    // The capitalised "Open" would leave Idle, so staying there proves that a near match is not
    // accepted.
    anim.setTrigger("open");  // names are exact
    anim.setTrigger("Nope");
    t->runFrames(3);
    EXPECT_EQ(anim.currentState(), "Idle");
    EXPECT_FALSE(anim.isTriggerSet("Nope"));
    // An unknown trigger may leave a milder log line, but it must not be reported as an error.
    for (auto& line : t->log().lines()) EXPECT_NE(line.kind, LogKind::Error) << line.text;

    // "Idle" has no transition from Idle: it stays set, and takes Closed -> Idle at once later.
    anim.setTrigger("Idle");
    t->frame();
    EXPECT_TRUE(anim.isTriggerSet("Idle"));
    anim.setTrigger("Close");
    // One transition is taken per frame here. "Idle" is already waiting when Closed is entered,
    // yet the machine rests in Closed until the next frame.
    t->frame();
    EXPECT_EQ(anim.currentState(), "Closed");
    t->frame();
    EXPECT_EQ(anim.currentState(), "Idle");

    // Setting and resetting without a frame in between shows that the reset takes effect at once.
    anim.setTrigger("Idle");
    anim.resetTrigger("Idle");
    EXPECT_FALSE(anim.isTriggerSet("Idle"));
}

TEST_F(AnimatorFixture, AnyStateTransitionCutsAClipShort) {
    t->frame();
    anim.setTrigger("Open");
    // The first of these frames enters Open and the other nine advance it to 0.15 s, well inside
    // the clip.
    t->runFrames(10);
    anim.setTrigger("Close");
    t->frame();
    EXPECT_EQ(anim.currentState(), "Closed");
    EXPECT_FALSE(icon.activeSelf());
    // Closed has no position target, so whatever height the clip reached must stay. Thirty frames
    // outlast what was left of Open, and exact equality holds because nothing writes the position
    // any more.
    float y = pos().y;
    t->runFrames(30);
    EXPECT_EQ(pos().y, y) << "the left clip no longer moves the object";
}

TEST_F(AnimatorFixture, LoopingClipRepeatsWithItsEvents) {
    int beats = 0, halves = 0;
    // Listeners are tied to an event name rather than a state. "Half" belongs to the Open clip, so
    // its count staying at zero shows that Pulse raises its own events alone.
    anim.addEventListener("Beat", [&] { ++beats; });
    anim.addEventListener("Half", [&] { ++halves; });
    t->frame();
    anim.setTrigger("Pulse");
    t->frame();  // enters Pulse: the beat at 0 sounds
    EXPECT_EQ(beats, 1);
    t->runFrames(6);  // 0.1 s: the peak
    EXPECT_NEAR(button.transform().localScale().x, 2.0f, 1e-4f);
    // The clip lasts 0.2 s, or 12 frames, so 60 frames make five cycles. The event at time 0
    // sounds on entry and again at each of the five restarts, giving 6.
    t->runFrames(54);  // one second in all: five cycles
    EXPECT_EQ(anim.currentState(), "Pulse");
    EXPECT_EQ(beats, 6);
    // Normalised time keeps counting whole cycles instead of wrapping to 0 at each restart.
    EXPECT_NEAR(anim.normalizedTime(), 5.0f, 1e-3f);
    EXPECT_EQ(halves, 0);
}

TEST_F(AnimatorFixture, ClipEventsFireOnceAndListenersMaySetTriggers) {
    int halves = 0;
    anim.addEventListener("Half", [&] {
        ++halves;
        anim.setTrigger("Close");
    });
    t->frame();
    anim.setTrigger("Open");
    t->runFrames(15);  // entry frame and 14 more: 0.233 s into the clip
    EXPECT_EQ(halves, 0);
    // This frame brings the clip to 15/60 = 0.25 s, exactly the event's time, so an event fires
    // when its time is reached and not a frame later.
    t->frame();
    EXPECT_EQ(halves, 1);
    // The listener has set "Close" during this frame, but the transition waits for the next one,
    // so the state cannot change under a running callback.
    EXPECT_EQ(anim.currentState(), "Open");
    t->frame();
    EXPECT_EQ(anim.currentState(), "Closed");
    t->runFrames(60);
    EXPECT_EQ(halves, 1);
}

TEST_F(AnimatorFixture, FinishedClipLetsOtherCodeMoveTheObject) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{.name = "Drop",
                  .clip = {.tracks = {{.property = P::Position,
                                       .keys = {{0, Vec3{0, 5, 0}}, {0.1f, Vec3{0, 0, 0}}}}}}}};
    // Replaces the fixture's controller with a single state that neither loops nor leads anywhere,
    // so the machine stays in it after the clip ends.
    anim.setController(c);
    // The clip needs 6 frames. Ten make sure it is over before the position is set by hand; a clip
    // that went on writing its last key would pull the object back to the origin.
    t->runFrames(10);
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    button.transform().setLocalPosition({3, 3, 0});
    t->runFrames(5);
    EXPECT_EQ(pos(), (Vec3{3, 3, 0}));
}

TEST_F(AnimatorFixture, DeactivationReturnsToTheDefaultState) {
    t->frame();
    anim.setTrigger("Close");
    t->frame();
    ASSERT_EQ(anim.currentState(), "Closed");
    // Pulse can be reached from Idle alone, so the trigger waits in Closed. Had it survived the
    // deactivation, it would carry the machine from Idle into Pulse.
    anim.setTrigger("Pulse");  // pending, dropped with the rest
    button.setActive(false);
    t->runFrames(3);
    button.setActive(true);
    // Reactivation needs a frame before the checks: it applies Idle's targets again, which is what
    // shows the icon that Closed had hidden.
    t->frame();
    EXPECT_EQ(anim.currentState(), "Idle");
    EXPECT_FALSE(anim.isTriggerSet("Pulse"));
    EXPECT_TRUE(icon.activeSelf());
}

TEST_F(AnimatorFixture, ClonesRunOnTheirOwn) {
    t->frame();
    // The copy is made after the original has run, yet its animator must have its own state and
    // triggers and must find "Icon" below the copy.
    GameObject& copy = t->instantiate(button);
    auto* other = copy.getComponent<Animator>();
    ASSERT_NE(other, nullptr);
    other->setTrigger("Close");
    t->runFrames(2);
    EXPECT_EQ(other->currentState(), "Closed");
    EXPECT_FALSE(copy.findChild("Icon")->activeSelf());
    EXPECT_EQ(anim.currentState(), "Idle");
    EXPECT_TRUE(icon.activeSelf());
}

TEST_F(AnimatorFixture, FaultyControllerPartsAreLoggedAndSkipped) {
    auto c = std::make_shared<AnimatorController>();
    // An unknown default falls back to the first state in the list, A.
    c->defaultState = "Missing";
    // Each state mixes faulty entries with a sound one. A bool for a position, a vector for Active
    // and keys going from 0.5 back to 0.1 are dropped singly, while A's scale and B's rotation
    // still apply.
    c->states = {
        {.name = "A",
         .targets = {{.property = P::Position, .value = true},
                     {.property = P::Scale, .value = Vec3{2, 2, 2}}}},
        {.name = "B",
         .clip = {.tracks = {{.property = P::Active, .keys = {{0, Vec3{}}}},
                             {.property = P::Position,
                              .keys = {{0.5f, Vec3{1, 0, 0}}, {0.1f, Vec3{2, 0, 0}}}},
                             {.property = P::Rotation, .keys = {{0, Vec3{0, 0, 45}}}}}}},
    };
    // The second transition has no condition at all. If it were kept and treated as met, A would
    // be left without a trigger.
    c->transitions = {{.from = "A", .to = "Nowhere", .trigger = "Go"},
                      {.from = "A", .to = "B"},
                      {.from = "A", .to = "B", .trigger = "Next"}};
    // Problems are reported when the controller is assigned, so the log is complete before a frame
    // runs.
    anim.setController(c);
    for (const char* text :
         {"default state 'Missing'", "position target of state 'A'", "active track of state 'B'",
          "keys out of order", "'A' -> 'Nowhere'", "neither a trigger nor an exit time"})
        EXPECT_TRUE(t->log().contains(text)) << text;
    t->frame();
    EXPECT_EQ(anim.currentState(), "A");
    EXPECT_EQ(button.transform().localScale(), (Vec3{2, 2, 2}));
    anim.setTrigger("Go");  // its transition was dropped, so the trigger is unknown
    EXPECT_FALSE(anim.isTriggerSet("Go"));
    anim.setTrigger("Next");
    t->frame();
    EXPECT_EQ(anim.currentState(), "B");
    // The rotation track has no path, so it turns the button. The icon's local angle stays 0
    // although it turns along with its parent.
    EXPECT_NEAR(icon.transform().localEulerAngles().z, 0.0f, 1e-4f);
    EXPECT_NEAR(button.transform().localEulerAngles().z, 45.0f, 1e-3f);

    Animator& empty = t->createObject("Empty").addComponent<Animator>();
    empty.setTrigger("Open");  // no controller: nothing happens
    t->frame();
    EXPECT_EQ(empty.currentState(), "");
}

TEST_F(AnimatorFixture, SpritesSwitchAndColoursBlendOnRenderersAndImages) {
    // Like the music switch: "On" and "Off" show their sprites, and the Off clip fades the label.
    auto on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();
    // Sprites are compared by pointer below, so the names play no part in the checks.
    on->name = "MusicOn";
    off->name = "MusicOff";
    auto& renderer = icon.addComponent<SpriteRenderer>();
    GameObject& label = t->createObject("Label", &button);
    auto& image = label.addComponent<Image>();
    auto c = std::make_shared<AnimatorController>();
    // Off has both targets and a clip: entry switches two sprites at once, then the colour track
    // runs. The icon's colour has a single key, which acts as a constant from time 0.
    c->states = {
        {.name = "On", .targets = {{.path = "Icon", .property = P::Sprite, .value = on}}},
        {.name = "Off",
         .targets = {{.path = "Icon", .property = P::Sprite, .value = off},
                     {.path = "Label", .property = P::Sprite, .value = off}},
         .clip = {.tracks = {{.path = "Label",
                              .property = P::Color,
                              .keys = {{0, Color{1, 1, 1, 1}}, {0.5f, Color{1, 0, 0, 0}}}},
                             {.path = "Icon", .property = P::Color, .keys = {{0, Color::gray()}}}}}},
    };
    // Leaving out the source has the same effect as an empty one: either trigger works from either
    // state.
    c->transitions = {{.to = "On", .trigger = "On"}, {.to = "Off", .trigger = "Off"}};
    anim.setController(c);
    t->frame();
    EXPECT_EQ(renderer.sprite(), on);
    anim.setTrigger("Off");
    t->frame();
    EXPECT_EQ(renderer.sprite(), off);
    EXPECT_EQ(image.sprite(), off);
    EXPECT_EQ(renderer.color(), Color::gray());
    // Fifteen frames are 0.25 s, half of the fade. Green and alpha go from 1 to 0 and read 0.5,
    // while red has the same value in both keys and stays exactly 1.
    t->runFrames(15);
    EXPECT_NEAR(image.color().g, 0.5f, 1e-4f);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-4f);
    EXPECT_EQ(image.color().r, 1.0f);
    anim.setTrigger("On");
    t->frame();
    EXPECT_EQ(renderer.sprite(), on);
    EXPECT_EQ(image.sprite(), off) << "On names only the icon";
}
