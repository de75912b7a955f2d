#include "engine/audio/AudioClip.h"

#include <SDL.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/MixerDevice.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {

struct SoundFacts {
    double length = 0;
    int channels = 0;
    int frequency = 0;
};

bool isWav(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav";
}

/// Reads a WAV file's format and length with SDL (no sound device needed).
bool probeWav(const std::filesystem::path& file, SoundFacts& out, std::string& error) {
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav, &buffer, &bytes)) {
        error = SDL_GetError();
        return false;
    }
    SDL_FreeWAV(buffer);
    int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    if (frameBytes <= 0 || wav.freq <= 0) {
        error = "unsupported sample format";
        return false;
    }
    out.channels = wav.channels;
    out.frequency = wav.freq;
    out.length = static_cast<double>(bytes / static_cast<Uint32>(frameBytes)) / wav.freq;
    return true;
}

/// Reads the format and length of another sound file (OGG and the like) from its container.
bool probeContainer(const std::filesystem::path& file, SoundFacts& out, std::string& error) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) {
        error = "not a sound file this engine can read";
        return false;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> ctx(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) {
        error = "cannot read its stream information";
        return false;
    }
    int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        error = "it holds no sound";
        return false;
    }
    const AVStream* st = ctx->streams[index];
    out.channels = st->codecpar->ch_layout.nb_channels;
    out.frequency = st->codecpar->sample_rate;
    if (st->duration != AV_NOPTS_VALUE)
        out.length = static_cast<double>(st->duration) * av_q2d(st->time_base);
    else if (ctx->duration != AV_NOPTS_VALUE)
        out.length = static_cast<double>(ctx->duration) / AV_TIME_BASE;
    else {
        error = "its length is unknown";
        return false;
    }
    return true;
}

}  // namespace

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::load(Engine& engine, std::string_view resourcePath) {
    std::filesystem::path file = engine.resourceFile(resourcePath);
    if (file.empty()) {
        engine.log().error("Sound not found: " + std::string(resourcePath));
        return nullptr;
    }
    return loadFile(engine, file);
}

std::shared_ptr<AudioClip> AudioClip::loadFile(Engine& engine, const std::filesystem::path& file,
                                               std::string name) {
    SoundFacts facts;
    std::string error;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        error = "no such file";
    else if (isWav(file))
        probeWav(file, facts, error);
    else
        probeContainer(file, facts, error);
    if (!error.empty()) {
        engine.log().error("Cannot load the sound '" + file.string() + "': " + error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = name.empty() ? file.stem().string() : std::move(name);
    clip->file_ = file;
    clip->length_ = facts.length;
    clip->channels_ = facts.channels;
    clip->frequency_ = facts.frequency;
    // With a device, decode now so that a broken file shows up at load time rather than at play.
    if (Audio* audio = engine.find<Audio>(); audio && audio->device() && !audio->device()->prepare(*clip))
        return nullptr;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(Engine& engine, std::string name,
                                                  std::vector<float> samples, int channels, int frequency) {
    if (channels < 1 || channels > 8 || frequency < 1000 || frequency > 384000) {
        engine.log().error("Cannot make the sound '" + name + "': " + std::to_string(channels) +
                           " channels at " + std::to_string(frequency) + " Hz is out of range");
        return nullptr;
    }
    size_t whole = samples.size() / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    if (whole != samples.size()) {
        engine.log().warning("The sound '" + name +
                             "' ends in a partial frame; its last samples are dropped");
        samples.resize(whole);
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->length_ = static_cast<double>(whole / static_cast<size_t>(channels)) / frequency;
    clip->samples_ = std::move(samples);
    return clip;
}

}  // namespace engine
