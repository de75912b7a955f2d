#include "engine/audio/AudioClip.h"

#include <SDL.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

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

/// Reads the format and length of the best sound stream of an opened container.
bool streamFacts(AVFormatContext& ctx, SoundFacts& out, std::string& error) {
    if (avformat_find_stream_info(&ctx, nullptr) < 0) {
        error = "cannot read its stream information";
        return false;
    }
    int index = av_find_best_stream(&ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        error = "it holds no sound";
        return false;
    }
    const AVStream* st = ctx.streams[index];
    out.channels = st->codecpar->ch_layout.nb_channels;
    out.frequency = st->codecpar->sample_rate;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        out.length = static_cast<double>(st->duration) * av_q2d(st->time_base);
    else if (ctx.duration != AV_NOPTS_VALUE)
        out.length = static_cast<double>(ctx.duration) / AV_TIME_BASE;
    else {
        error = "its length is unknown";
        return false;
    }
    if (out.channels < 1 || out.frequency < 1) {
        error = "it has no usable format";
        return false;
    }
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
    return streamFacts(*ctx, out, error);
}

enum class Encoding { Unknown, Wav, Ogg };

Encoding encodingOf(std::string_view bytes) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return Encoding::Wav;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return Encoding::Ogg;
    return Encoding::Unknown;
}

bool probeWavBytes(std::string_view bytes, SoundFacts& out, std::string& error) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "too large";
        return false;
    }
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length)) {
        error = std::string("not a readable WAV sound (") + SDL_GetError() + ")";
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
    out.length = static_cast<double>(length / static_cast<Uint32>(frameBytes)) / wav.freq;
    return true;
}

/// FFmpeg reads the bytes through this (a read position over memory that can seek).
struct MemoryInput {
    std::string_view bytes;
    size_t position = 0;

    static int read(void* opaque, uint8_t* buf, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        size_t left = in->bytes.size() - in->position;
        size_t n = std::min(left, static_cast<size_t>(size > 0 ? size : 0));
        if (n == 0) return AVERROR_EOF;
        std::memcpy(buf, in->bytes.data() + in->position, n);
        in->position += n;
        return static_cast<int>(n);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const auto size = static_cast<int64_t>(in->bytes.size());
        if (whence & AVSEEK_SIZE) return size;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                base = 0;
                break;
            case SEEK_CUR:
                base = static_cast<int64_t>(in->position);
                break;
            case SEEK_END:
                base = size;
                break;
            default:
                return -1;
        }
        int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        in->position = static_cast<size_t>(to);
        return to;
    }
};

/// Reads an OGG sound's format and length from memory.
bool probeOggBytes(std::string_view bytes, SoundFacts& out, std::string& error) {
    constexpr int kBufferSize = 4096;
    MemoryInput input{bytes};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) {
        error = "out of memory";
        return false;
    }
    std::unique_ptr<AVIOContext, void (*)(AVIOContext*)> io(
        avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr, &MemoryInput::seek),
        [](AVIOContext* c) {
            av_freep(&c->buffer);
            avio_context_free(&c);
        });
    if (!io) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        error = "out of memory";
        return false;
    }
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&raw, nullptr, av_find_input_format("ogg"), nullptr) < 0) {
        error = "not a readable OGG sound";
        return false;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> ctx(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    return streamFacts(*ctx, out, error);
}

bool probeBytes(std::string_view bytes, SoundFacts& facts, std::string& error) {
    switch (encodingOf(bytes)) {
        case Encoding::Wav:
            return probeWavBytes(bytes, facts, error);
        case Encoding::Ogg:
            return probeOggBytes(bytes, facts, error);
        case Encoding::Unknown:
            break;
    }
    error = "not a WAV or OGG sound";
    return false;
}

}  // namespace

AudioClip::~AudioClip() = default;

std::string AudioClip::checkBytes(std::string_view bytes, std::uint64_t* decodedBytes) {
    SoundFacts facts;
    std::string error;
    if (!probeBytes(bytes, facts, error)) return error;
    if (decodedBytes) {
        const double frames = std::ceil(facts.length * facts.frequency);
        // A length that no real sound has (a lying container) counts as more than any limit.
        *decodedBytes = frames >= 0 && frames < 1e15 ? static_cast<std::uint64_t>(frames) *
                                                           static_cast<std::uint64_t>(facts.channels) * 4
                                                     : UINT64_MAX;
    }
    return {};
}

std::shared_ptr<AudioClip> AudioClip::fromBytes(Engine& engine, std::string name, std::string bytes) {
    SoundFacts facts;
    std::string error;
    if (!probeBytes(bytes, facts, error)) {
        engine.log().error("Cannot load the sound '" + name + "': " + error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->length_ = facts.length;
    clip->channels_ = facts.channels;
    clip->frequency_ = facts.frequency;
    clip->encoded_ = std::make_shared<const std::string>(std::move(bytes));
    if (Audio* audio = engine.find<Audio>(); audio && audio->device() && !audio->device()->prepare(*clip))
        return nullptr;
    return clip;
}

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
