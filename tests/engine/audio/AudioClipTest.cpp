// Clips from files and from samples: lengths, names, and bad input logged rather than thrown.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "support/TestEngine.h"

using namespace engine;

TEST(AudioClip, WavFileLengthAndFormatForEveryLayout) {
    testing_support::TestEngine t;
    struct Case {
        int channels, rate;
        size_t frames;
    };
    // The lengths are 0.5 s, 0.1 s and a single frame of 0.000125 s, the shortest sound that can
    // be stored.
    for (Case c : {Case{1, 22050, 11025}, Case{2, 44100, 4410}, Case{1, 8000, 1}}) {
        // Channels are interleaved, so the buffer holds frames times channels: 4410 stereo frames
        // take 8820 samples.
        std::vector<float> s(c.frames * static_cast<size_t>(c.channels), 0.1f);
        auto file =
            t.dir.path() / ("tone" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(writeWav(file, s, c.channels, c.rate));
        auto clip = AudioClip::loadFile(*t, file);
        ASSERT_TRUE(clip) << file;
        EXPECT_EQ(clip->name(), file.stem().string());
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // Length counts frames and not samples; dividing the sample count by the rate would make
        // the stereo file twice as long.
        EXPECT_DOUBLE_EQ(clip->exactLength(), static_cast<double>(c.frames) / c.rate);
    }
}

TEST(AudioClip, BuiltInSoundsLoadByResourcePath) {
    testing_support::TestEngine t;
    for (const char* name : {"Shoot", "Select", "LevelComplete", "StrikerHit", "Music"}) {
        // The resource path carries no file extension, and the clip takes its name from the last
        // part.
        auto clip = AudioClip::load(*t, std::string("Sounds/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.03f);
    }
}

TEST(AudioClip, MissingOrBrokenFilesGiveNoClipAndALogLine) {
    testing_support::TestEngine t;
    auto garbage = t.dir.path() / "broken.wav";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before loading. It begins with the format's marker, so a check of the first bytes alone
    // would accept it.
    std::ofstream(garbage) << "RIFF this is not a wave file";
    auto fakeOgg = t.dir.path() / "broken.ogg";
    std::ofstream(fakeOgg) << "OggS but not really";
    EXPECT_FALSE(AudioClip::load(*t, "Sounds/NoSuchSound"));
    EXPECT_TRUE(t->log().contains("Sound not found: Sounds/NoSuchSound"));
    // A path that climbs out of the resource folder gives no clip.
    EXPECT_FALSE(AudioClip::load(*t, "../settings"));
    EXPECT_FALSE(AudioClip::loadFile(*t, garbage));
    EXPECT_TRUE(t->log().contains("broken.wav"));
    EXPECT_FALSE(AudioClip::loadFile(*t, fakeOgg));
    EXPECT_TRUE(t->log().contains("broken.ogg"));
}

TEST(AudioClip, MadeFromSamples) {
    testing_support::TestEngine t;
    // The vector holds 8820 samples for two channels, which is 4410 frames and 0.1 s at 44100 Hz.
    auto stereo = AudioClip::fromSamples(*t, "beep", std::vector<float>(2 * 4410, 0.0f), 2, 44100);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->name(), "beep");
    EXPECT_DOUBLE_EQ(stereo->exactLength(), 0.1);

    // A dangling half frame is dropped with a warning.
    auto odd = AudioClip::fromSamples(*t, "odd", std::vector<float>(5, 0.0f), 2, 1000);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->samples().size(), 4u);
    EXPECT_TRUE(t->log().contains("partial frame"));

    // Zero channels would leave no way to count frames, so it is refused, as is a rate of 10 Hz.
    // Both return an empty pointer and do not throw.
    EXPECT_FALSE(AudioClip::fromSamples(*t, "none", {0.0f}, 0, 44100));
    EXPECT_FALSE(AudioClip::fromSamples(*t, "slow", {0.0f}, 1, 10));
    EXPECT_TRUE(t->log().contains("out of range"));
}

TEST(AudioClip, FromTheBytesOfAWavOrOggFile) {
    testing_support::TestEngine t;
    struct Case {
        const char* what;
        int channels, rate;
        double seconds;
        bool ogg;
    };
    for (Case c : {Case{"wav mono", 1, 22050, 0.25, false}, Case{"wav stereo", 2, 44100, 0.1, false},
                   Case{"ogg mono", 1, 22050, 1.0, true}, Case{"ogg stereo", 2, 44100, 0.5, true}}) {
        SCOPED_TRACE(c.what);
        // The product is cut to whole frames: 0.25 s at 22050 Hz gives 5512.5, so 5512 are used.
        // The expected length is therefore worked out from the frames and not from the seconds.
        const auto frames = static_cast<size_t>(c.seconds * c.rate);
        std::vector<float> s(frames * static_cast<size_t>(c.channels), 0.1f);
        std::string error;
        // A failed OGG encoding becomes an empty string, which the assertion below catches and
        // prints along with the encoder's message.
        std::string bytes = c.ogg ? encodeOgg(s, c.channels, c.rate, 0.5f, &error).value_or("")
                                  : encodeWav(s, c.channels, c.rate);
        ASSERT_FALSE(bytes.empty()) << error;
        // An empty answer means that the bytes are usable; otherwise the text gives the reason.
        EXPECT_EQ(AudioClip::checkBytes(bytes), "");
        auto clip = AudioClip::fromBytes(*t, "fromMemory", bytes);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), "fromMemory");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // The WAV length must match almost exactly, while the compressed form is allowed 10 ms.
        EXPECT_NEAR(clip->exactLength(), static_cast<double>(frames) / c.rate, c.ogg ? 0.01 : 1e-9);
        // The clip hands back its original encoded bytes unchanged, and having come from memory it
        // has no file path.
        EXPECT_EQ(clip->encoded(), bytes);
        EXPECT_TRUE(clip->file().empty());
    }
}

TEST(AudioClip, BytesThatAreNoSoundGiveNoClip) {
    testing_support::TestEngine t;
    std::string wav = encodeWav(std::vector<float>(1000, 0.1f), 1, 22050);
    std::string ogg = encodeOgg(std::vector<float>(22050, 0.1f), 1, 22050).value_or("");
    ASSERT_FALSE(ogg.empty());
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The damage goes deeper case by case: no known marker, then a marker with nothing behind it,
    // then a marker followed by data from the middle of a stream. Twelve bytes of WAV cover just
    // the RIFF tag, the size and the WAVE tag, without any format or sample data.
    const Case cases[] = {
        {"empty", "", "not a WAV or OGG sound"},
        {"mp3 tag", "ID3\x04 and then some", "not a WAV or OGG sound"},
        {"wav header only", wav.substr(0, 12), "not a readable WAV sound"},
        {"ogg cut to its magic", ogg.substr(0, 20), "OGG"},
        {"ogg without its first page", "OggS" + ogg.substr(ogg.size() / 2), "OGG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reason is matched as part of the message, so the decoder may add its own details.
        EXPECT_NE(AudioClip::checkBytes(c.bytes).find(c.reason), std::string::npos)
            << AudioClip::checkBytes(c.bytes);
        EXPECT_FALSE(AudioClip::fromBytes(*t, c.what, c.bytes));
        // The log keeps lines from earlier cases, so the case's own name is used as the clip name
        // to tell its line apart.
        EXPECT_TRUE(t->log().contains(std::string("Cannot load the sound '") + c.what + "'"));
    }
}
