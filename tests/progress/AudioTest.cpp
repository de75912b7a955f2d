// The audio player: one surviving instance, the named effects and their setting, the music's
// setting at start, and the fades.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "progress/AudioFadeController.h"
#include "progress/AudioHandler.h"
#include "scenes/AudioPlayer.h"
#include "support/TestEngine.h"

using namespace tessaro;

namespace {

class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        t->scenes().add("HomeScene", 0, [](engine::Engine& e) { AddAudioHandler(e); });
        t->scenes().add("PlayScene", 2, [](engine::Engine& e) {
            AddAudioHandler(e);
            e.createObject("Board");
        });
    }
    void start(const char* music = nullptr, const char* sfx = nullptr) {
        if (music) t->prefs().setString("MusicPref", music);
        if (sfx) t->prefs().setString("SfxPref", sfx);
        t->loadSceneNow("HomeScene");
        t->frame();
        audio.clearPlayed();
    }
    /// The clips started since the last call, by name.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (auto& r : audio.played()) out.push_back(r.clip);
        audio.clearPlayed();
        return out;
    }
    AudioHandler& player() { return *AudioHandler::Instance; }
    engine::AudioSource& music() { return *AudioHandler::bgAudioSource; }
    engine::AudioSource& effects() { return *AudioHandler::sfxAudioSource; }

    testing_support::TestEngine t;
    engine::Audio& audio = t->require<engine::Audio>();
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(AudioFixture, EveryEffectNamePlaysItsClipOnTheEffectsSource) {
    start();  // no SfxPref: effects play
    const char* names[] = {"Shoot",    "Back",    "Select",  "Play",      "LevelComplete",
                           "Electric", "PowerUp", "WallHit", "StrikerHit"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        effects().setVolume(0.3f);
        player().PlaySfx(name);
        ASSERT_EQ(audio.played().size(), 1u);
        EXPECT_EQ(audio.played().front().clip, name);
        EXPECT_TRUE(audio.played().front().oneShot);
        EXPECT_EQ(audio.played().front().source, "AudioHandler");
        EXPECT_FLOAT_EQ(audio.played().front().volume, 1) << "the effects play at full volume";
        audio.clearPlayed();
    }
    // Effects overlap; StopAll cuts them all.
    player().PlaySfx("Shoot");
    player().PlaySfx("Select");
    EXPECT_GE(effects().playingOneShots(), 2);
    player().PlaySfx("StopAll");
    EXPECT_EQ(effects().playingOneShots(), 0);
}

TEST_F(AudioFixture, NamesAreExactAndTheSettingSilencesEverything) {
    start();
    for (const char* name : {"select", "SELECT", "Select ", "", "Music", "Hit"}) player().PlaySfx(name);
    EXPECT_EQ(heard(), Names{}) << "other names do nothing";
    player().strikerHitClip = nullptr;
    player().PlaySfx("StrikerHit");
    EXPECT_EQ(heard(), Names{}) << "a clip the scene did not give plays nothing";

    t->prefs().setString("SfxPref", "On");
    player().PlaySfx("Play");
    EXPECT_EQ(heard(), Names{"Play"});
    player().PlaySfx("StopAll");
    EXPECT_EQ(effects().playingOneShots(), 0);

    player().PlaySfx("Shoot");
    t->prefs().setString("SfxPref", "Off");
    player().PlaySfx("Select");
    player().PlaySfx("StopAll");
    EXPECT_EQ(heard(), Names{"Shoot"});
    EXPECT_EQ(effects().playingOneShots(), 1) << "with effects off even StopAll returns first";
}

TEST_F(AudioFixture, TheMusicSettingDecidesAtStart) {
    struct Case {
        const char* pref;  // nullptr: missing
        bool playing;
        float volumeAfterOneSecond;
    } cases[] = {{"On", true, 0.4f}, {"Off", false, 1}, {"off", false, 1}, {nullptr, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pref ? c.pref : "missing");
        testing_support::TestEngine other;
        other->scenes().add("HomeScene", 0, [](engine::Engine& e) { AddAudioHandler(e); });
        if (c.pref) other->prefs().setString("MusicPref", c.pref);
        other->loadSceneNow("HomeScene");
        other->runFrames(60);
        ASSERT_TRUE(AudioHandler::bgAudioSource);
        auto& m = *AudioHandler::bgAudioSource;
        EXPECT_EQ(m.isPlaying(), c.playing);
        EXPECT_NEAR(m.volume(), c.volumeAfterOneSecond, 0.01f);
        EXPECT_EQ(AudioHandler::LevelLastPage(), 1);
    }
}

TEST_F(AudioFixture, APlayerInALaterSceneGivesWayToTheFirst) {
    start("On");
    AudioHandler* first = &player();
    AudioHandler::LevelLastPage(4);
    t->runFrames(200);
    ASSERT_TRUE(music().isPlaying());
    float position = music().time();

    t->loadSceneNow("PlayScene");
    t->frame();
    EXPECT_EQ(&player(), first);
    int players = 0;
    for (auto* o : t->allObjects()) players += o->name() == "AudioHandler" && !o->destroyRequested();
    EXPECT_EQ(players, 1);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_GT(music().time(), position) << "the music runs on, not from the start";
    EXPECT_EQ(AudioHandler::LevelLastPage(), 4);
    EXPECT_EQ(&music().gameObject(), &first->gameObject());
}

TEST_F(AudioFixture, PauseMusicOnlyWhileMusicIsOn) {
    start("Off");
    music().play();
    player().PauseMusic();
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FALSE(music().mute());
    t->prefs().setString("MusicPref", "On");
    player().PauseMusic();
    EXPECT_FALSE(music().isPlaying());
    EXPECT_TRUE(music().mute());
}

TEST_F(AudioFixture, FadeInRisesByAFifthOfItsTimeAndEndsAtExactlyOne) {
    start();
    struct Case {
        float fadeTime;
        int framesToFull;  // at 60 frames per second: 1 / (0.2 / 60 / t) frames
    } cases[] = {{0.5f, 150}, {0.25f, 75}, {1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeTime);
        music().stop();
        music().setVolume(0.7f);
        player().startRoutine(AudioFadeController::FadeIn(AudioHandler::bgAudioSource, c.fadeTime));
        EXPECT_TRUE(music().isPlaying());
        int frames = 0;
        while (music().volume() < 1 && frames < 1000) {
            t->frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.framesToFull, 2);
        EXPECT_EQ(music().volume(), 1.0f);
        t->runFrames(5);
        EXPECT_EQ(music().volume(), 1.0f);
    }
    // No time to fade in: full volume at once.
    music().setVolume(0.2f);
    player().startRoutine(AudioFadeController::FadeIn(AudioHandler::bgAudioSource, 0));
    EXPECT_EQ(music().volume(), 1.0f);
}

TEST_F(AudioFixture, FadeOutTakesItsTimeStopsAndRestoresTheVolume) {
    start();
    struct Case {
        float from, fadeTime;
        int frames;
    } cases[] = {{0.8f, 0.5f, 30}, {1, 1, 60}, {0.25f, 0.1f, 6}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " over " + std::to_string(c.fadeTime));
        music().setVolume(c.from);
        music().play();
        player().startRoutine(AudioFadeController::FadeOut(AudioHandler::bgAudioSource, c.fadeTime));
        int frames = 0;
        while (music().isPlaying() && frames < 1000) {
            EXPECT_LE(music().volume(), c.from);
            t->frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.frames, 1);
        EXPECT_FALSE(music().isPlaying());
        EXPECT_FLOAT_EQ(music().volume(), c.from);
    }
}
