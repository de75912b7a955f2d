// Audio sources without a device: what plays, for how long, overlapping one-shots, loop, mute,
// pause and the record of what was started, all measured on the simulated frame clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

/// A clip of `seconds` of a quiet sine at 8 kHz, made in code.
std::shared_ptr<AudioClip> tone(Engine& e, const std::string& name, double seconds) {
    const int rate = 8000;
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.25f * std::sin(static_cast<float>(i) * 0.3f);
    return AudioClip::fromSamples(e, name, std::move(s), 1, rate);
}

struct AudioFixture : ::testing::Test {
    testing_support::TestEngine t;
    GameObject& obj = t->createObject("Speaker");
    AudioSource& src = obj.addComponent<AudioSource>();
    Audio& audio() { return t->require<Audio>(); }

    /// Frames until the main clip stops playing (capped).
    int framesUntilStopped(int cap = 2000) {
        int n = 0;
        while (src.isPlaying() && n < cap) {
            t->frame();
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(AudioFixture, HeadlessOpensNoDevice) {
    EXPECT_FALSE(audio().hasDevice());
    EXPECT_EQ(t->exposed().get("audio.device"), nlohmann::json(false));
}

TEST_F(AudioFixture, ClipPlaysForItsLengthDividedByPitch) {
    struct Case {
        double seconds;
        float pitch;
        int frames;  // frames at 60 per second until isPlaying turns false
    };
    for (Case c : {Case{0.5, 1, 30}, Case{0.5, 2, 15}, Case{1.0, 0.5f, 120}, Case{0.01, 1, 1}}) {
        src.stop();
        src.setPitch(c.pitch);
        src.setClip(tone(*t, "tone", c.seconds));
        src.play();
        ASSERT_TRUE(src.isPlaying());
        EXPECT_EQ(framesUntilStopped(), c.frames) << c.seconds << " s at pitch " << c.pitch;
        EXPECT_EQ(src.time(), 0.0f);
    }
}

TEST_F(AudioFixture, TimeRunsWithTheClockAndPlayRestarts) {
    src.setClip(tone(*t, "tone", 2.0));
    src.play();
    t->runFrames(30);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4f);
    src.play();  // from the beginning again
    EXPECT_NEAR(src.time(), 0.0f, 1e-6f);
    t->runFrames(6);
    EXPECT_NEAR(src.time(), 0.1f, 1e-4f);
    EXPECT_EQ(audio().playedCount("tone"), 2);
}

TEST_F(AudioFixture, StopEndsTheClipAndEveryOneShot) {
    auto clip = tone(*t, "music", 5.0);
    auto fx = tone(*t, "fx", 1.0);
    src.setClip(clip);
    src.play();
    src.playOneShot(fx);
    src.playOneShot(fx);
    ASSERT_TRUE(src.isPlaying());
    ASSERT_EQ(src.playingOneShots(), 2);
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 0);
    EXPECT_EQ(src.time(), 0.0f);
}

TEST_F(AudioFixture, OneShotsOverlapAndEachEndsOnItsOwn) {
    auto fx = tone(*t, "Select", 0.5);
    src.setVolume(0.8f);
    src.playOneShot(fx, 0.5f);
    t->runFrames(10);
    src.playOneShot(fx);
    t->runFrames(10);
    src.playOneShot(fx, 2.0f);
    EXPECT_EQ(src.playingOneShots(), 3);
    EXPECT_FALSE(src.isPlaying()) << "one-shots are not the main clip";
    t->runFrames(10);  // the first has had its 30 frames
    EXPECT_EQ(src.playingOneShots(), 2);
    t->runFrames(20);
    EXPECT_EQ(src.playingOneShots(), 0);

    const auto& rec = audio().played();
    ASSERT_EQ(rec.size(), 3u);
    const float volumes[] = {0.4f, 0.8f, 1.0f};  // source volume times scale, at most 1
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rec[i].clip, "Select");
        EXPECT_EQ(rec[i].source, "Speaker");
        EXPECT_TRUE(rec[i].oneShot);
        EXPECT_FLOAT_EQ(rec[i].volume, volumes[i]);
    }
    EXPECT_EQ(rec[1].frame - rec[0].frame, 10);
}

TEST_F(AudioFixture, LoopKeepsPlayingUntilSwitchedOffThenEndsWithTheCycle) {
    src.setLoop(true);
    src.setClip(tone(*t, "loop", 0.25));
    src.play();
    t->runFrames(100);  // 1.6667 s: six cycles and 0.1667 s
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), std::fmod(100.0 / 60.0, 0.25), 1e-4);
    src.setLoop(false);
    EXPECT_TRUE(src.isPlaying());
    // 0.0833 s of the cycle remain: 5 frames.
    EXPECT_EQ(framesUntilStopped(), 5);
    ASSERT_EQ(audio().played().size(), 1u);
    EXPECT_TRUE(audio().played()[0].loop);
}

TEST_F(AudioFixture, MutedSourceRunsOnSilently) {
    src.setMute(true);
    src.setClip(tone(*t, "muted", 0.5));
    src.play();
    ASSERT_EQ(audio().played().size(), 1u);
    EXPECT_TRUE(audio().played()[0].muted);
    t->runFrames(15);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.25f, 1e-4f);
    src.setMute(false);
    EXPECT_EQ(framesUntilStopped(), 15);
}

TEST_F(AudioFixture, VolumeIsClampedToTheUnitRange) {
    for (auto [in, out] : {std::pair{-1.0f, 0.0f}, {0.3f, 0.3f}, {7.0f, 1.0f}, {NAN, 0.0f}}) {
        src.setVolume(in);
        EXPECT_EQ(src.volume(), out) << in;
    }
}

TEST_F(AudioFixture, PauseHoldsThePlaceAndUnPauseGoesOn) {
    src.setClip(tone(*t, "tone", 1.0));
    src.play();
    src.playOneShot(tone(*t, "fx", 0.75));
    t->runFrames(30);
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    t->runFrames(120);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4f);
    EXPECT_EQ(src.playingOneShots(), 1) << "a paused one-shot is still pending";
    src.unPause();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(framesUntilStopped(), 30);
    EXPECT_EQ(src.playingOneShots(), 0);
}

TEST_F(AudioFixture, PlayOnAwakeStartsWithTheObjectAndDeactivationStops) {
    auto clip = tone(*t, "music", 10.0);
    GameObject& tmpl = t->createObject("Music");
    tmpl.setActive(false);
    auto& s = tmpl.addComponent<AudioSource>();
    s.setClip(clip);
    s.setLoop(true);
    EXPECT_FALSE(s.isPlaying());
    tmpl.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    t->runFrames(60);
    tmpl.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    tmpl.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f, 1e-6f) << "starts again from the beginning";

    GameObject& quiet = t->createObject("Quiet");
    auto& q = quiet.addComponent<AudioSource>();
    q.playOnAwake = false;
    q.setClip(clip);
    GameObject& copy = t->instantiate(quiet);
    EXPECT_FALSE(q.isPlaying());
    EXPECT_FALSE(copy.getComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(copy.getComponent<AudioSource>()->clip(), clip);
}

TEST_F(AudioFixture, RefusedPlaysLeaveALogLineAndNothingSounds) {
    src.play();  // no clip
    EXPECT_TRUE(t->log().contains("has no clip"));
    src.playOneShot(nullptr);
    EXPECT_TRUE(t->log().contains("without a clip"));
    src.setClip(tone(*t, "tone", 1.0));
    src.setEnabled(false);
    src.play();
    src.playOneShot(src.clip());
    EXPECT_TRUE(t->log().contains("disabled audio source"));
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 0);
    EXPECT_TRUE(audio().played().empty());
}

TEST_F(AudioFixture, DestroyedSourceFallsSilentAndIsForgotten) {
    src.setClip(tone(*t, "tone", 1.0));
    src.play();
    t->destroy(obj);
    t->frame();
    t->runFrames(100);  // the module must not touch the gone source
    EXPECT_EQ(audio().played().size(), 1u);
    auto rec = t->exposed().get("audio.played");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0]["clip"], "tone");
    EXPECT_EQ(rec[0]["oneShot"], false);
}

TEST_F(AudioFixture, ChangingTheClipStopsThePlayingOne) {
    src.setClip(tone(*t, "a", 1.0));
    src.play();
    src.setClip(tone(*t, "b", 1.0));
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioFixture, EnginePauseHoldsEveryVoiceAndGivesBackWhatWasSounding) {
    auto& musicObj = t->createObject("Music");
    auto& music = musicObj.addComponent<AudioSource>();
    music.setLoop(true);
    music.setClip(tone(*t, "music", 2.0));
    music.play();
    src.setClip(tone(*t, "tone", 1.0));
    src.play();
    src.playOneShot(tone(*t, "fx", 0.75));
    auto& heldObj = t->createObject("Held");
    auto& held = heldObj.addComponent<AudioSource>();
    held.setClip(tone(*t, "held", 1.0));
    held.play();
    t->runFrames(30);
    held.pause();  // paused by its own source before the engine pauses

    audio().setPaused(true);
    EXPECT_EQ(t->exposed().get("audio.paused"), nlohmann::json(true));
    t->runFrames(300);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4f) << "the clip holds its place";
    EXPECT_NEAR(music.time(), 0.5f, 1e-4f) << "music included";
    EXPECT_EQ(src.playingOneShots(), 1);
    // A sound started during the pause waits with the others.
    src.playOneShot(tone(*t, "late", 0.75));
    t->runFrames(120);
    EXPECT_EQ(src.playingOneShots(), 2);

    audio().setPaused(false);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_TRUE(held.isPaused()) << "what its source paused stays paused";
    EXPECT_NEAR(held.time(), 0.5f, 1e-4f);
    EXPECT_EQ(framesUntilStopped(), 30) << "the rest of the clip plays after the pause";
    EXPECT_EQ(src.playingOneShots(), 1) << "the late one-shot has its whole length left";
    EXPECT_NEAR(music.time(), 1.0f, 1e-4f);
    t->runFrames(15);
    EXPECT_EQ(src.playingOneShots(), 0);
}

TEST_F(AudioFixture, EngineMuteSilencesEverySourceAndPlaysOn) {
    src.setClip(tone(*t, "tone", 1.0));
    audio().setMuted(true);
    src.play();
    t->runFrames(30);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4f) << "muted sound runs on";
    audio().setMuted(false);
    src.playOneShot(tone(*t, "fx", 0.5));
    ASSERT_EQ(audio().played().size(), 2u);
    EXPECT_TRUE(audio().played()[0].muted);
    EXPECT_FALSE(audio().played()[1].muted);
    EXPECT_FALSE(src.mute()) << "the source's own switch is left alone";
}
