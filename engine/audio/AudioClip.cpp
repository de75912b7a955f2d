#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

/// Reads the format and length of an opened Ogg Vorbis stream (libvorbisfile, which the mixer
/// decodes with too).
bool vorbisFacts(OggVorbis_File& vf, SoundFacts& out, std::string& error) {
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
        error = "it has no usable format";
        return false;
    }
    const double length = ov_time_total(&vf, -1);
    if (!(length >= 0)) {
        error = "its length is unknown";
        return false;
    }
    out.channels = info->channels;
    out.frequency = static_cast<int>(info->rate);
    out.length = length;
    return true;
}

/// libvorbisfile reads an OGG file or the bytes of one through these.
struct VorbisInput {
    std::FILE* file = nullptr;  // a file, else the bytes below
    std::string_view bytes;
    size_t position = 0;

    static size_t read(void* ptr, size_t size, size_t count, void* source) {
        auto* in = static_cast<VorbisInput*>(source);
        if (in->file) return std::fread(ptr, size, count, in->file);
        if (size == 0) return 0;
        const size_t items = std::min(count, (in->bytes.size() - in->position) / size);
        std::memcpy(ptr, in->bytes.data() + in->position, items * size);
        in->position += items * size;
        return items;
    }
    static int seek(void* source, ogg_int64_t offset, int whence) {
        auto* in = static_cast<VorbisInput*>(source);
        if (in->file) return fseeko(in->file, static_cast<off_t>(offset), whence);
        const auto size = static_cast<ogg_int64_t>(in->bytes.size());
        ogg_int64_t base = 0;
        switch (whence) {
            case SEEK_SET:
                base = 0;
                break;
            case SEEK_CUR:
                base = static_cast<ogg_int64_t>(in->position);
                break;
            case SEEK_END:
                base = size;
                break;
            default:
                return -1;
        }
        if (offset > size || offset < -size) return -1;
        const ogg_int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        in->position = static_cast<size_t>(to);
        return 0;
    }
    static long tell(void* source) {
        auto* in = static_cast<VorbisInput*>(source);
        if (in->file) return static_cast<long>(ftello(in->file));
        return static_cast<long>(in->position);
    }
};

bool probeVorbis(VorbisInput& input, SoundFacts& out, std::string& error, const char* unreadable) {
    OggVorbis_File vf{};
    const ov_callbacks callbacks{&VorbisInput::read, &VorbisInput::seek, nullptr, &VorbisInput::tell};
    if (ov_open_callbacks(&input, &vf, nullptr, 0, callbacks) < 0) {
        error = unreadable;
        return false;
    }
    const bool ok = vorbisFacts(vf, out, error);
    ov_clear(&vf);
    return ok;
}

/// Reads the format and length of an OGG sound file.
bool probeContainer(const std::filesystem::path& file, SoundFacts& out, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = "cannot open it";
        return false;
    }
    VorbisInput input;
    input.file = f.get();
    return probeVorbis(input, out, error, "not a sound file this engine can read");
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

/// Reads an OGG sound's format and length from memory.
bool probeOggBytes(std::string_view bytes, SoundFacts& out, std::string& error) {
    VorbisInput input;
    input.bytes = bytes;
    return probeVorbis(input, out, error, "not a readable OGG sound");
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
    std::filesystem::path file = engine.resourceFile(resourcePath, Engine::ResourceKind::Sound);
    if (file.empty()) {
        engine.log().error("Sound not found: " + std::string(resourcePath));
        return nullptr;
    }
    Audio* audio = engine.find<Audio>();
    if (audio)
        if (auto kept = audio->loadedClip(file.string())) return kept;
    auto clip = loadFile(engine, file);
    if (audio && clip) audio->keepLoadedClip(file.string(), clip);
    return clip;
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
