#include "support/SoundDevice.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

namespace testing_support {

namespace {

engine::EngineOptions deviceOptions(const std::filesystem::path& dir) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto o = testOptions(dir);
    o.headless = false;  // the window path: opens the (dummy) sound device
    return o;
}

}  // namespace

DeviceEngine::DeviceEngine() : engine(std::make_unique<engine::Engine>(deviceOptions(dir.path()))) {
    engine->require<engine::Audio>();
}

bool DeviceEngine::hasDevice() const {
    return engine->require<engine::Audio>().hasDevice();
}

std::optional<DecodedSound> decodeThroughMixer(engine::Engine& e,
                                               const std::shared_ptr<engine::AudioClip>& clip) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!clip || Mix_QuerySpec(&frequency, &format, &channels) == 0) return std::nullopt;
    auto& source = e.createObject("Decoder").addComponent<engine::AudioSource>();
    source.setClip(clip);
    source.play();
    Mix_Chunk* chunk = nullptr;
    for (int i = 0; i < Mix_AllocateChannels(-1) && !chunk; ++i)
        if (Mix_Playing(i)) chunk = Mix_GetChunk(i);
    // A long clip streams as music; with the stream taken, a second voice plays it decoded whole.
    auto& second = e.createObject("Decoder2").addComponent<engine::AudioSource>();
    if (!chunk && Mix_PlayingMusic()) {
        second.setClip(clip);
        second.play();
        for (int i = 0; i < Mix_AllocateChannels(-1) && !chunk; ++i)
            if (Mix_Playing(i)) chunk = Mix_GetChunk(i);
    }
    std::optional<DecodedSound> out;
    if (chunk && (format == AUDIO_S16SYS || format == AUDIO_F32SYS)) {
        DecodedSound d{frequency, channels, {}};
        if (format == AUDIO_S16SYS) {
            d.samples.resize(chunk->alen / 2);
            for (size_t i = 0; i < d.samples.size(); ++i) {
                Sint16 v;
                std::memcpy(&v, chunk->abuf + 2 * i, 2);
                d.samples[i] = static_cast<float>(v) / 32768.0f;
            }
        } else {
            d.samples.resize(chunk->alen / 4);
            std::memcpy(d.samples.data(), chunk->abuf, d.samples.size() * 4);
        }
        out = std::move(d);
    }
    second.stop();
    source.stop();
    e.destroy(second.gameObject());
    e.destroy(source.gameObject());
    return out;
}

}  // namespace testing_support
