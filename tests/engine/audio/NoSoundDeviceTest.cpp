// A machine without a usable sound device: the game says so in one warning and plays silently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "support/TestEngine.h"

namespace {

/// Sets SDL's audio driver for the life of the object, then puts the old value back.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old, had_ = true;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (had_)
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

  private:
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(NoSoundDevice, SaysSoOnceAndPlaysSilently) {
    AudioDriver driver("no-such-sound-driver");
    testing_support::TempDir dir;
    auto options = testing_support::testOptions(dir.path());
    options.headless = false;  // the path that opens the sound device
    engine::Engine e(options);
    auto& audio = e.require<engine::Audio>();
    EXPECT_FALSE(audio.hasDevice());
    // Playing without a device is silent and quiet.
    auto& source = e.createObject("Speaker").addComponent<engine::AudioSource>();
    source.play();
    e.frame();
    int warnings = 0, errors = 0;
    for (const auto& l : e.log().lines()) {
        if (l.kind == engine::LogKind::Warning && l.text.find("sound device") != std::string::npos) {
            ++warnings;
            EXPECT_NE(l.text.find("the game plays silently"), std::string::npos) << l.text;
        }
        errors += l.kind == engine::LogKind::Error || l.kind == engine::LogKind::Exception;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(errors, 0);
}
