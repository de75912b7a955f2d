#pragma once
// A test engine with a sound device: SDL's dummy driver, opened on the window path as the game
// opens the real one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/Audio.h"
#include "support/TestEngine.h"

namespace testing_support {

struct SoundDeviceFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<engine::Engine> e;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto options = testOptions(dir.path());
        options.headless = false;  // the window path: opens the (dummy) device
        e = std::make_unique<engine::Engine>(options);
        ASSERT_TRUE(e->require<engine::Audio>().hasDevice()) << "the dummy sound driver should open";
    }
};

}  // namespace testing_support
