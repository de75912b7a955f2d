// The sounds the build synthesises (tools/soundgen), as the game loads and the mixer decodes them:
// every effect the audio player names, short, mono and neither silent nor clipped; the music a
// stereo OGG loop of 30 to 90 seconds, decoded whole through the mixer, at a steady level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "support/SoundDevice.h"

using namespace engine;

namespace {

struct Level {
    double peak = 0, rms = 0;
};

Level levelOf(const std::vector<float>& s, size_t from, size_t to) {
    Level l;
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        l.peak = std::max(l.peak, static_cast<double>(std::fabs(s[i])));
        sum += static_cast<double>(s[i]) * s[i];
    }
    l.rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    return l;
}

}  // namespace

TEST(Sounds, EveryEffectIsAShortAudibleMonoClip) {
    testing_support::DeviceEngine t;
    ASSERT_TRUE(t.hasDevice());
    for (const char* name : {"Shoot", "Back", "Select", "Play", "LevelComplete", "Electric", "PowerUp",
                             "WallHit", "StrikerHit", "Hit"}) {
        auto clip = AudioClip::load(*t, std::string("Sounds/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->file().extension(), ".wav") << name;
        EXPECT_EQ(clip->channels(), 1) << name;
        EXPECT_GE(clip->length(), 0.05f) << name;
        EXPECT_LE(clip->length(), 2.5f) << name << ": an effect should be over quickly";
        auto decoded = testing_support::decodeThroughMixer(*t, clip);
        ASSERT_TRUE(decoded) << name;
        Level l = levelOf(decoded->samples, 0, decoded->samples.size());
        EXPECT_GT(l.peak, 0.3) << name << " is too quiet";
        EXPECT_LT(l.peak, 0.99) << name << " clips";
    }
}

TEST(Sounds, TheMusicIsAStereoOggLoopAtASteadyLevel) {
    testing_support::DeviceEngine t;
    ASSERT_TRUE(t.hasDevice());
    auto clip = AudioClip::load(*t, "Sounds/Music");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->file().extension(), ".ogg") << "the music is kept compressed";
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_GE(clip->length(), 30.0f);
    EXPECT_LE(clip->length(), 90.0f);

    auto decoded = testing_support::decodeThroughMixer(*t, clip);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(static_cast<double>(decoded->frames()) / decoded->frequency, clip->exactLength(), 0.01);
    // Every eighth of the loop carries music (no silent stretch, nothing clipped), and no part is
    // much louder than another, so the loop sits evenly under the game.
    const size_t parts = 8, per = decoded->samples.size() / parts;
    double quietest = 1, loudest = 0;
    for (size_t p = 0; p < parts; ++p) {
        Level l = levelOf(decoded->samples, p * per, (p + 1) * per);
        EXPECT_LT(l.peak, 0.99) << "part " << p << " clips";
        quietest = std::min(quietest, l.rms);
        loudest = std::max(loudest, l.rms);
    }
    EXPECT_GT(quietest, 0.05) << "a part of the loop is nearly silent";
    EXPECT_LT(loudest / quietest, 2.5) << "the loop's level jumps between parts";
    // Its two sides differ: the instruments are spread across the stereo field.
    double difference = 0;
    for (size_t f = 0; f < decoded->frames(); f += 7)
        difference += std::fabs(decoded->samples[2 * f] - decoded->samples[2 * f + 1]);
    EXPECT_GT(difference / (decoded->frames() / 7.0), 0.01);
}
