// With a sound device (SDL's dummy driver): every voice gets its own mixer channel at the source's
// volume, channels are given back when a voice ends or stops, and pitched voices get resampled sound.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>

#include "SoundDeviceFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Checks go straight to SDL_mixer's global channel state, so each test compares what the sources
// report with what the mixer really holds. Time moves in steps of 1/60 s through frames(), with no
// waiting on the clock.
struct DeviceFixture : testing_support::SoundDeviceFixture {
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }
    // Makes a mono clip of constant level 0.2 at 11025 samples a second. The sample count is cut
    // to a whole number: 0.5 s gives 5512 samples.
    std::shared_ptr<AudioClip> tone(const std::string& name, double seconds) {
        std::vector<float> s(static_cast<size_t>(seconds * 11025), 0.2f);
        return AudioClip::fromSamples(*e, name, std::move(s), 1, 11025);
    }
    /// Volumes (0..128) of the channels that are playing.
    static std::vector<int> playingVolumes() {
        std::vector<int> out;
        // Passing -1 asks for the number of channels without changing it; -1 to Mix_Volume
        // likewise only reads. Results come in channel order, and a paused channel still counts as
        // playing.
        int n = Mix_AllocateChannels(-1);
        for (int i = 0; i < n; ++i)
            if (Mix_Playing(i)) out.push_back(Mix_Volume(i, -1));
        return out;
    }
};

}  // namespace

TEST_F(DeviceFixture, EachVoiceHoldsAChannelUntilItEnds) {
    auto& src = e->createObject("Speaker").addComponent<AudioSource>();
    src.setVolume(0.5f);
    src.setLoop(true);
    src.setClip(tone("music", 1.0));
    src.play();
    auto fx = AudioClip::load(*e, "Sounds/Select");  // a file clip, decoded by the mixer
    ASSERT_TRUE(fx);
    src.playOneShot(fx, 0.5f);
    src.playOneShot(tone("made", 0.5));
    // The looping music and two one-shots overlap, one channel each.
    EXPECT_EQ(Mix_Playing(-1), 3);
    auto volumes = playingVolumes();
    std::sort(volumes.begin(), volumes.end());
    // Source volume times one-shot volume, on the mixer's scale of 128: 0.5 gives 64 for the music
    // and for "made", 0.5 * 0.5 gives 32 for the file clip. Sorting removes any dependence on
    // which channel each voice got.
    EXPECT_EQ(volumes, (std::vector<int>{32, 64, 64}));

    src.setMute(true);
    EXPECT_EQ(playingVolumes(), (std::vector<int>{0, 0, 0}));
    src.setMute(false);

    // "made" lasts 0.5 s, which is 30 frames, so 31 go just past its end. The music stays because
    // it loops.
    frames(31);  // both one-shots are over: their channels are free again
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
    // One entry for each start: the music and the two one-shots. Muting, looping and stopping add
    // none.
    EXPECT_EQ(e->require<Audio>().played().size(), 3u);
}

TEST_F(DeviceFixture, ManyOverlappingOneShotsGetMoreChannels) {
    auto& src = e->createObject("Speaker").addComponent<AudioSource>();
    auto fx = tone("fx", 2.0);
    // Far more than the 8 channels SDL_mixer opens with, so the mixer has to be given more while
    // earlier sounds still play.
    for (int i = 0; i < 40; ++i) src.playOneShot(fx);
    EXPECT_EQ(Mix_Playing(-1), 40);
    EXPECT_EQ(src.playingOneShots(), 40);
    e->destroy(src.gameObject());
    e->frame(1.0 / 60);
    EXPECT_EQ(Mix_Playing(-1), 0) << "a destroyed source leaves no sound behind";
}

TEST_F(DeviceFixture, PitchPlaysResampledSound) {
    auto& src = e->createObject("Speaker").addComponent<AudioSource>();
    auto clip = tone("tone", 1.0);
    src.setClip(clip);
    src.play();
    Uint32 normal = 0;
    // Only one voice plays, so the chunk found is its own. Its length is read before stop() gives
    // the channel back.
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) normal = Mix_GetChunk(i)->alen;
    src.stop();
    src.setPitch(2.0f);
    src.play();
    Uint32 fast = 0;
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) fast = Mix_GetChunk(i)->alen;
    ASSERT_GT(normal, 0u);
    // Both lengths are bytes in the same device format, so their ratio is the ratio of durations:
    // pitch 2 halves the sound. The tolerance leaves room for rounding in the resampling.
    EXPECT_NEAR(static_cast<double>(fast) / normal, 0.5, 0.02);
    // One second at pitch 2 lasts 0.5 s, or 30 frames: still playing after 29, over after the
    // next.
    frames(29);
    EXPECT_TRUE(src.isPlaying());
    frames(1);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(DeviceFixture, ASecondEngineInTheProcessStaysSilent) {
    testing_support::TempDir other;
    auto options = testing_support::testOptions(other.path());
    // Not headless, so this engine does try to open the device the fixture already uses.
    options.headless = false;
    Engine second(options);
    EXPECT_FALSE(second.require<Audio>().hasDevice());
    EXPECT_TRUE(second.log().contains("already in use"));
    auto& src = second.createObject("S").addComponent<AudioSource>();
    src.playOneShot(AudioClip::fromSamples(second, "x", std::vector<float>(1000, 0.1f), 1, 8000));
    // The voice is still tracked without a device, while the mixer, shared by the whole process,
    // plays nothing.
    EXPECT_EQ(src.playingOneShots(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(DeviceFixture, EnginePauseHoldsTheChannelsAndMuteZeroesThem) {
    auto& src = e->createObject("Speaker").addComponent<AudioSource>();
    src.setVolume(0.5f);
    src.setLoop(true);
    src.setClip(tone("music", 1.0));
    src.play();
    auto& other = e->createObject("Other").addComponent<AudioSource>();
    other.setClip(tone("other", 1.0));
    other.play();
    other.pause();
    auto pausedChannels = [] {
        int n = 0;
        // Mix_Playing stays true for a paused channel, so both conditions together count the
        // sounds that are held.
        for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
            if (Mix_Playing(i) && Mix_Paused(i)) ++n;
        return n;
    };
    ASSERT_EQ(pausedChannels(), 1);
    auto& audio = e->require<Audio>();
    audio.setPaused(true);
    EXPECT_EQ(pausedChannels(), 2);
    src.playOneShot(tone("fx", 0.5));
    EXPECT_EQ(pausedChannels(), 3) << "a sound started during the pause waits";
    other.unPause();
    EXPECT_EQ(pausedChannels(), 3) << "a source's resume waits for the end of the pause";
    audio.setPaused(false);
    // The source's own pause was lifted during the engine's, so nothing holds "other" any longer
    // and all three channels resume.
    EXPECT_EQ(pausedChannels(), 0);
    other.pause();
    audio.setPaused(true);
    audio.setPaused(false);
    EXPECT_EQ(pausedChannels(), 1) << "a channel its source paused stays paused";

    audio.setMuted(true);
    auto volumes = playingVolumes();
    EXPECT_EQ(volumes, std::vector<int>(volumes.size(), 0));
    audio.setMuted(false);
    volumes = playingVolumes();
    std::sort(volumes.begin(), volumes.end());
    // No frame has run, so "fx" is still there: music and "fx" at 0.5 give 64 each, and "other",
    // paused but still counted, has the default full volume of 128.
    EXPECT_EQ(volumes, (std::vector<int>{64, 64, 128}));
}

TEST_F(DeviceFixture, SoundsFromMemoryAreDecodedAndPlayed) {
    std::vector<float> samples(11025, 0.25f);
    std::string error;
    const std::string ogg = encodeOgg(samples, 1, 11025, 0.5f, &error).value_or("");
    ASSERT_FALSE(ogg.empty()) << error;
    auto& src = e->createObject("Speaker").addComponent<AudioSource>();
    // The same samples in two formats; fromBytes is not told which one it gets.
    for (const std::string& bytes : {encodeWav(samples, 1, 11025), ogg}) {
        auto clip = AudioClip::fromBytes(*e, "memory", bytes);
        ASSERT_TRUE(clip);
        src.playOneShot(clip);
    }
    EXPECT_EQ(Mix_Playing(-1), 2);
}
