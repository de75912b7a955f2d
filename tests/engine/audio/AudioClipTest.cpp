// Clips from files and from samples: lengths, names, and bad input logged rather than thrown.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"
#include "support/TestEngine.h"

using namespace engine;

TEST(AudioClip, WavFileLengthAndFormatForEveryLayout) {
    testing_support::TestEngine t;
    struct Case {
        int channels, rate;
        size_t frames;
    };
    for (Case c : {Case{1, 22050, 11025}, Case{2, 44100, 4410}, Case{1, 8000, 1}}) {
        std::vector<float> s(c.frames * static_cast<size_t>(c.channels), 0.1f);
        auto file =
            t.dir.path() / ("tone" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(writeWav(file, s, c.channels, c.rate));
        auto clip = AudioClip::loadFile(*t, file);
        ASSERT_TRUE(clip) << file;
        EXPECT_EQ(clip->name(), file.stem().string());
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_DOUBLE_EQ(clip->exactLength(), static_cast<double>(c.frames) / c.rate);
    }
}

TEST(AudioClip, BuiltInSoundsLoadByResourcePath) {
    testing_support::TestEngine t;
    for (const char* name : {"Shoot", "Select", "LevelComplete", "StrikerHit", "Music"}) {
        auto clip = AudioClip::load(*t, std::string("Sounds/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.03f);
    }
}

TEST(AudioClip, MissingOrBrokenFilesGiveNoClipAndALogLine) {
    testing_support::TestEngine t;
    auto garbage = t.dir.path() / "broken.wav";
    std::ofstream(garbage) << "RIFF this is not a wave file";
    auto fakeOgg = t.dir.path() / "broken.ogg";
    std::ofstream(fakeOgg) << "OggS but not really";
    EXPECT_FALSE(AudioClip::load(*t, "Sounds/NoSuchSound"));
    EXPECT_TRUE(t->log().contains("Sound not found: Sounds/NoSuchSound"));
    EXPECT_FALSE(AudioClip::load(*t, "../settings"));
    EXPECT_FALSE(AudioClip::loadFile(*t, garbage));
    EXPECT_TRUE(t->log().contains("broken.wav"));
    EXPECT_FALSE(AudioClip::loadFile(*t, fakeOgg));
    EXPECT_TRUE(t->log().contains("broken.ogg"));
}

TEST(AudioClip, MadeFromSamples) {
    testing_support::TestEngine t;
    auto stereo = AudioClip::fromSamples(*t, "beep", std::vector<float>(2 * 4410, 0.0f), 2, 44100);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->name(), "beep");
    EXPECT_DOUBLE_EQ(stereo->exactLength(), 0.1);

    // A dangling half frame is dropped with a warning.
    auto odd = AudioClip::fromSamples(*t, "odd", std::vector<float>(5, 0.0f), 2, 1000);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->samples().size(), 4u);
    EXPECT_TRUE(t->log().contains("partial frame"));

    EXPECT_FALSE(AudioClip::fromSamples(*t, "none", {0.0f}, 0, 44100));
    EXPECT_FALSE(AudioClip::fromSamples(*t, "slow", {0.0f}, 1, 10));
    EXPECT_TRUE(t->log().contains("out of range"));
}
