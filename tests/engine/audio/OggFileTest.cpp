// OGG Vorbis written by the engine and decoded by the mixer: the right length, channels, pitch and
// level come back, and bad encoder settings give an error instead of a file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggFile.h"
#include "support/SoundDevice.h"

using namespace engine;

namespace {

constexpr float kTwoPi = 6.28318530718f;

/// Rising zero crossings per second of one channel over a stretch of frames.
double frequencyOf(const testing_support::DecodedSound& d, int channel, size_t from, size_t to) {
    int rises = 0;
    auto at = [&](size_t f) {
        return d.samples[f * static_cast<size_t>(d.channels) + static_cast<size_t>(channel)];
    };
    for (size_t f = from + 1; f < to; ++f) rises += at(f - 1) < 0 && at(f) >= 0;
    return rises * static_cast<double>(d.frequency) / static_cast<double>(to - from);
}

double rmsOf(const testing_support::DecodedSound& d, int channel, size_t from, size_t to) {
    double sum = 0;
    for (size_t f = from; f < to; ++f) {
        double v = d.samples[f * static_cast<size_t>(d.channels) + static_cast<size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace

TEST(OggFile, ATwoToneFileDecodesBackThroughTheMixer) {
    testing_support::DeviceEngine t;
    ASSERT_TRUE(t.hasDevice());
    EXPECT_FALSE(t->log().contains("cannot decode OGG")) << "the mixer should have its OGG decoder";

    struct Case {
        int channels, rate;
        double seconds;
        float left, right;  // tone frequencies
    };
    for (Case c : {Case{2, 44100, 1.5, 440, 660}, Case{1, 22050, 0.75, 330, 330}}) {
        const size_t frames = static_cast<size_t>(c.seconds * c.rate);
        std::vector<float> s(frames * static_cast<size_t>(c.channels));
        for (size_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch) {
                float hz = ch == 0 ? c.left : c.right;
                s[i * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)] =
                    0.5f * std::sin(kTwoPi * hz * static_cast<float>(i) / static_cast<float>(c.rate));
            }
        auto file = t.dir.path() / ("tones" + std::to_string(c.channels) + ".ogg");
        std::string error;
        ASSERT_TRUE(writeOgg(file, s, c.channels, c.rate, 0.5f, &error)) << error;

        auto clip = AudioClip::loadFile(*t, file);
        ASSERT_TRUE(clip) << file;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_NEAR(clip->exactLength(), c.seconds, 0.002);

        auto decoded = testing_support::decodeThroughMixer(*t, clip);
        ASSERT_TRUE(decoded);
        // The device plays at its own rate and layout; the sound's length and content survive.
        EXPECT_NEAR(static_cast<double>(decoded->frames()) / decoded->frequency, c.seconds, 0.005);
        size_t from = decoded->frames() / 6, to = decoded->frames() * 5 / 6;
        EXPECT_NEAR(frequencyOf(*decoded, 0, from, to), c.left, 3);
        EXPECT_NEAR(rmsOf(*decoded, 0, from, to), 0.5 / std::sqrt(2.0), 0.02);
        if (decoded->channels == 2) {
            int right = c.channels == 2 ? 1 : 0;
            EXPECT_NEAR(frequencyOf(*decoded, 1, from, to), right ? c.right : c.left, 3);
            EXPECT_NEAR(rmsOf(*decoded, 1, from, to), 0.5 / std::sqrt(2.0), 0.02);
        }
    }
}

TEST(OggFile, RefusedSettingsGiveAnErrorAndNoFile) {
    testing_support::TempDir dir;
    std::vector<float> s(1000, 0.1f);
    struct Case {
        int channels, rate;
        float quality;
    };
    for (Case c : {Case{0, 44100, 0.5f}, Case{9, 44100, 0.5f}, Case{1, 1000, 0.5f}, Case{2, 44100, 1.5f},
                   Case{2, 44100, -0.5f}, Case{1, 44100, std::nanf("")}}) {
        std::string error;
        auto file = dir.path() / "refused.ogg";
        EXPECT_FALSE(writeOgg(file, s, c.channels, c.rate, c.quality, &error)) << c.channels << " " << c.rate;
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    std::string error;
    std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
    EXPECT_FALSE(writeOgg(dir.path() / "blocker/x.ogg", s, 1, 44100, 0.5f, &error));
    EXPECT_FALSE(error.empty());
    // An empty sound is still a valid (silent, zero-length) file.
    auto empty = encodeOgg({}, 2, 44100);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->rfind("OggS", 0), 0u);
}
