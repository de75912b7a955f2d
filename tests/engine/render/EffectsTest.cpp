// Particle systems and trails advance after the late updates of every frame, drawn or not.

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using namespace render_test;
using engine::ParticleStopAction;
using engine::ParticleSystem;
using engine::TrailRenderer;

namespace {

class EffectsTest : public ::testing::Test {
  protected:
    testing_support::TestEngine e;

    /// An inactive template of a one-burst effect, as effect templates are kept.
    engine::GameObject& burstTemplate(int count, float lifetime, ParticleStopAction action) {
        auto& t = e->createObject("ShockWave");
        auto& ps = t.addComponent<ParticleSystem>();
        ps.duration = 0.1f;
        ps.startLifetime = lifetime;
        ps.bursts = {{0, count}};
        ps.stopAction = action;
        t.setActive(false);
        return t;
    }
};

TEST_F(EffectsTest, ClonedBurstRemovesItselfWhenItsLastParticleDies) {
    auto& tmpl = burstTemplate(12, 0.5f, ParticleStopAction::Destroy);
    auto& clone = e->instantiate(tmpl);
    clone.setActive(true);
    auto cloneRef = clone.ref();
    auto* ps = clone.getComponent<ParticleSystem>();
    e->frame();
    ASSERT_TRUE(cloneRef.alive());
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->isPlaying());
    e->runSeconds(0.3);
    EXPECT_TRUE(cloneRef.alive()) << "gone before its particles died";
    e->runSeconds(0.3);
    EXPECT_FALSE(cloneRef.alive());
    EXPECT_NE(e->findIncludingInactive("ShockWave"), nullptr) << "the template must stay";
}

TEST_F(EffectsTest, StopActionsOnceFinished) {
    struct Case {
        ParticleStopAction action;
        bool alive, active;
    } cases[] = {{ParticleStopAction::None, true, true},
                 {ParticleStopAction::Disable, true, false},
                 {ParticleStopAction::Destroy, false, false}};
    for (auto c : cases) {
        auto& clone = e->instantiate(burstTemplate(3, 0.2f, c.action));
        clone.setActive(true);
        auto ref = clone.ref();
        e->runSeconds(0.5);
        ASSERT_EQ(ref.alive(), c.alive) << static_cast<int>(c.action);
        if (c.alive) {
            EXPECT_EQ(ref->activeSelf(), c.active);
            EXPECT_FALSE(ref->getComponent<ParticleSystem>()->isPlaying());
        }
    }
}

TEST_F(EffectsTest, LoopingSystemFinishesOnlyAfterStop) {
    auto& o = e->createObject("Fountain");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.looping = true;
    ps.duration = 0.5f;
    ps.startLifetime = 0.3f;
    ps.bursts = {{0, 5}};
    ps.stopAction = ParticleStopAction::Destroy;
    ps.play();
    auto ref = o.ref();
    e->runSeconds(2);
    ASSERT_TRUE(ref.alive());
    EXPECT_TRUE(ps.isPlaying());
    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    e->runSeconds(0.5);
    EXPECT_FALSE(ref.alive());
}

TEST_F(EffectsTest, EmissionFollowsBurstsRateAndCap) {
    struct Case {
        const char* what;
        std::vector<engine::ParticleBurst> bursts;
        float rate;
        int cap;
        int want;  // alive after 0.5 s with a 10 s lifetime
    } cases[] = {
        {"one burst", {{0, 7}}, 0, 1000, 7},
        {"burst cycles", {{0, 4, 3, 0.1f}}, 0, 1000, 12},
        {"burst later than now", {{0.8f, 4}}, 0, 1000, 0},
        {"rate", {}, 20, 1000, 10},
        {"cap", {{0, 50}}, 0, 8, 8},
    };
    for (const auto& c : cases) {
        auto& o = e->createObject(c.what);
        auto& ps = o.addComponent<ParticleSystem>();
        ps.duration = 1;
        ps.startLifetime = 10;
        ps.bursts = c.bursts;
        ps.rateOverTime = c.rate;
        ps.maxParticles = c.cap;
        e->runSeconds(0.5);
        EXPECT_NEAR(ps.particleCount(), c.want, 1) << c.what;
        e->destroy(o);
    }
}

TEST_F(EffectsTest, PlayOnAwakeDecidesWhetherEnablingPlays) {
    for (bool onAwake : {true, false}) {
        auto& o = e->createObject("Confetti");
        o.setActive(false);
        auto& ps = o.addComponent<ParticleSystem>();
        ps.playOnAwake = onAwake;
        ps.bursts = {{0, 6}};
        e->frame();
        EXPECT_FALSE(ps.isPlaying());
        o.setActive(true);
        e->frame();
        EXPECT_EQ(ps.isPlaying(), onAwake);
        EXPECT_EQ(ps.particleCount(), onAwake ? 6 : 0);
    }
}

class TrailTest : public EffectsTest {
  protected:
    TrailRenderer& trail() {
        auto& o = e->createObject("Striker");
        auto& t = o.addComponent<TrailRenderer>();
        t.setTime(0.5f);
        t.setMinVertexDistance(0.1f);
        return t;
    }
    void moveFrames(engine::Transform& tr, int frames, Vec3 step) {
        for (int i = 0; i < frames; ++i) {
            tr.setPosition(tr.position() + step);
            e->frame();
        }
    }
};

TEST_F(TrailTest, SwitchedOffRecordsNoPoints) {
    auto& t = trail();
    t.setEmitting(false);
    moveFrames(t.transform(), 20, {0.5f, 0, 0});
    EXPECT_EQ(t.positionCount(), 0);
    t.setEmitting(true);
    moveFrames(t.transform(), 5, {0.5f, 0, 0});
    EXPECT_EQ(t.positionCount(), 5);
    EXPECT_FLOAT_EQ(t.getPosition(4).x, t.transform().position().x);
}

TEST_F(TrailTest, PointsNeedDistanceAndAgeAway) {
    auto& t = trail();
    moveFrames(t.transform(), 10, {0.01f, 0, 0});  // 0.1 units in total
    EXPECT_LE(t.positionCount(), 2);
    moveFrames(t.transform(), 10, {0.2f, 0, 0});
    int recorded = t.positionCount();
    EXPECT_GE(recorded, 10);
    t.setEmitting(false);
    e->runSeconds(0.6);  // older than the trail's time
    EXPECT_EQ(t.positionCount(), 0);
}

TEST_F(TrailTest, ClearDropsEveryPoint) {
    auto& t = trail();
    moveFrames(t.transform(), 6, {0, 0.3f, 0});
    ASSERT_GT(t.positionCount(), 0);
    t.clear();
    EXPECT_EQ(t.positionCount(), 0);
}

}  // namespace
