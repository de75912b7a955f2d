// Long file clips at normal pitch stream on SDL_mixer's one music stream (SDL's dummy driver):
// the stream behaves as a channel does (volume, pause, hold, loop, release), and a second long
// clip or a pitched one falls back to a decoded channel.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "SoundDeviceFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerDevice.h"
#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

constexpr int kRate = 11025;
constexpr double kLongSeconds = 12.0;  // longer than what plays decoded whole

std::vector<float> toneSamples(double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 20) % 2 ? 0.2f : -0.2f;
    return s;
}

const std::string& longOgg() {
    static const std::string bytes = encodeOgg(toneSamples(kLongSeconds), 1, kRate, 0.1f).value_or("");
    return bytes;
}

struct MusicFixture : testing_support::SoundDeviceFixture {
    void SetUp() override {
        SoundDeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(longOgg().empty());
    }
    AudioSource& source(const std::string& name) { return e->createObject(name).addComponent<AudioSource>(); }
    std::shared_ptr<AudioClip> longFileClip(const std::string& name) {
        auto file = dir.path() / (name + ".ogg");
        std::ofstream(file, std::ios::binary) << longOgg();
        return AudioClip::loadFile(*e, file);
    }
    /// Channels (not the music stream) that are playing.
    static int channelsPlaying() { return Mix_Playing(-1); }
    /// Polls the mixer's own thread for up to five seconds.
    template <typename F>
    static bool eventually(F f) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!f()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

}  // namespace

TEST_F(MusicFixture, ALongClipStreamsWithTheBehaviourOfAChannel) {
    struct Case {
        const char* name;
        bool fromBytes;
    };
    for (const Case& c : {Case{"file", false}, Case{"bytes", true}}) {
        SCOPED_TRACE(c.name);
        auto clip = c.fromBytes ? AudioClip::fromBytes(*e, "music", longOgg()) : longFileClip("music");
        ASSERT_TRUE(clip);
        auto& src = source(std::string("Speaker-") + c.name);
        auto& audio = e->require<Audio>();
        src.setClip(clip);
        src.setLoop(true);
        src.setVolume(0.5f);
        src.play();
        EXPECT_TRUE(Mix_PlayingMusic());
        EXPECT_EQ(channelsPlaying(), 0) << "the music takes no channel";
        EXPECT_EQ(Mix_VolumeMusic(-1), 64);

        src.setVolume(0.25f);
        EXPECT_EQ(Mix_VolumeMusic(-1), 32);
        src.setMute(true);
        EXPECT_EQ(Mix_VolumeMusic(-1), 0);
        src.setMute(false);

        src.pause();
        EXPECT_TRUE(Mix_PausedMusic());
        src.unPause();
        EXPECT_FALSE(Mix_PausedMusic());

        audio.setPaused(true);
        EXPECT_TRUE(Mix_PausedMusic()) << "the hold pauses the music";
        e->frame(1.0 / 60);
        src.unPause();
        EXPECT_TRUE(Mix_PausedMusic()) << "a source's resume waits for the end of the hold";
        audio.setPaused(false);
        EXPECT_FALSE(Mix_PausedMusic());
        src.pause();
        audio.setPaused(true);
        audio.setPaused(false);
        EXPECT_TRUE(Mix_PausedMusic()) << "music its source paused stays paused after the hold";
        src.unPause();
        e->frame(1.0 / 60);
        EXPECT_TRUE(src.isPlaying());
        EXPECT_TRUE(Mix_PlayingMusic());
        EXPECT_EQ(channelsPlaying(), 0) << "a looping stream is not restarted on a channel";

        // Looping: near the end the stream goes back to its start and plays on.
        ASSERT_EQ(Mix_SetMusicPosition(kLongSeconds - 0.1), 0);
        EXPECT_TRUE(eventually([] { return Mix_GetMusicPosition(nullptr) < 1.0; }));
        EXPECT_TRUE(Mix_PlayingMusic());

        src.stop();
        EXPECT_FALSE(Mix_PlayingMusic()) << "release halts the stream";
        src.play();
        src.pause();
        src.stop();
        src.play();
        EXPECT_FALSE(Mix_PausedMusic()) << "a stream released while paused starts again heard";
        audio.setPaused(true);
        src.stop();
        audio.setPaused(false);
        EXPECT_FALSE(Mix_PlayingMusic()) << "the end of a hold brings back no released stream";

        // Not looping: the stream ends at the end of the clip.
        src.setLoop(false);
        src.play();
        ASSERT_TRUE(Mix_PlayingMusic());
        ASSERT_EQ(Mix_SetMusicPosition(kLongSeconds - 0.1), 0);
        EXPECT_TRUE(eventually([] { return !Mix_PlayingMusic(); }));
        src.stop();
        e->destroy(src.gameObject());
        e->frame(1.0 / 60);
    }
}

TEST_F(MusicFixture, ASecondLongClipOrAPitchedOnePlaysDecodedOnAChannel) {
    auto first = longFileClip("first");
    auto second = AudioClip::fromBytes(*e, "second", longOgg());
    ASSERT_TRUE(first && second);
    auto& a = source("A");
    a.setClip(first);
    a.play();
    ASSERT_TRUE(Mix_PlayingMusic());

    auto& b = source("B");
    b.setClip(second);
    b.setVolume(0.5f);
    b.play();
    EXPECT_EQ(channelsPlaying(), 1) << "the stream is taken: the second clip is decoded";
    EXPECT_TRUE(Mix_PlayingMusic());
    int channel = -1;
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) channel = i;
    ASSERT_GE(channel, 0);
    const Uint32 whole = Mix_GetChunk(channel)->alen;
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    Mix_QuerySpec(&freq, &fmt, &chans);
    const double bytesPerSecond = freq * chans * (SDL_AUDIO_BITSIZE(fmt) / 8);
    EXPECT_NEAR(whole / bytesPerSecond, kLongSeconds, 0.1);

    e->require<Audio>().setPaused(true);
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_Paused(channel));
    e->require<Audio>().setPaused(false);
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_FALSE(Mix_Paused(channel));

    // A pitched long clip never streams, even with the stream free.
    a.stop();
    b.stop();
    ASSERT_FALSE(Mix_PlayingMusic());
    a.setPitch(2.0f);
    a.play();
    EXPECT_FALSE(Mix_PlayingMusic());
    ASSERT_EQ(channelsPlaying(), 1);
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) {
            EXPECT_NEAR(Mix_GetChunk(i)->alen / bytesPerSecond, kLongSeconds / 2, 0.1);
        }
    a.stop();

    // Once released, the stream goes to the next long clip.
    b.play();
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(channelsPlaying(), 0);
}

TEST_F(MusicFixture, ALongFileThatCannotBeDecodedIsLoggedAndNotPlayed) {
    // The stream opened at load keeps reading its file; a pitched voice decodes the file whole
    // at its first play, and here the file has gone by then.
    auto clip = longFileClip("gone");
    ASSERT_TRUE(clip);
    std::filesystem::remove(clip->file());
    auto& src = source("Speaker");
    src.setClip(clip);
    src.setPitch(1.5f);
    src.play();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(channelsPlaying(), 0);
    EXPECT_TRUE(e->log().contains("Cannot decode the sound '" + clip->file().string() + "'"));

    src.stop();
    src.setPitch(1.0f);
    src.play();
    EXPECT_TRUE(Mix_PlayingMusic()) << "at normal pitch the stream that was opened still plays";
}
