#pragma once
// Test helpers for sound through a real mixer (SDL's dummy driver): an engine that opens the
// device, and the PCM that the mixer decoded for a clip, as the device will play it.

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/TestEngine.h"

namespace testing_support {

/// An engine with the sound device open (only one per process at a time can have it).
struct DeviceEngine {
    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    DeviceEngine();
    bool hasDevice() const;
    engine::Engine& operator*() { return *engine; }
    engine::Engine* operator->() { return engine.get(); }
};

/// Sound as the device holds it: interleaved samples in [-1, 1].
struct DecodedSound {
    int frequency = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

/// Plays the clip on a fresh source and copies what the mixer decoded for it; nullopt when nothing
/// plays or the device format is not one this helper reads.
std::optional<DecodedSound> decodeThroughMixer(engine::Engine& e,
                                               const std::shared_ptr<engine::AudioClip>& clip);

}  // namespace testing_support
