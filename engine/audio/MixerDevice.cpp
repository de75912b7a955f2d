#include "engine/audio/MixerDevice.h"

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

int mixVolume(float volume) {
    float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

struct StreamFree {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

/// Converts raw audio from one format to another through an SDL audio stream.
bool convert(const void* data, size_t bytes, SDL_AudioFormat fromFormat, int fromChannels, int fromRate,
             SDL_AudioFormat toFormat, int toChannels, int toRate, std::vector<Uint8>& out) {
    std::unique_ptr<SDL_AudioStream, StreamFree> stream(
        SDL_NewAudioStream(fromFormat, static_cast<Uint8>(fromChannels), fromRate, toFormat,
                           static_cast<Uint8>(toChannels), toRate));
    if (!stream) return false;
    if (bytes > 0 && SDL_AudioStreamPut(stream.get(), data, static_cast<int>(bytes)) != 0) return false;
    if (SDL_AudioStreamFlush(stream.get()) != 0) return false;
    int available = SDL_AudioStreamAvailable(stream.get());
    out.resize(static_cast<size_t>(available > 0 ? available : 0));
    if (available > 0 && SDL_AudioStreamGet(stream.get(), out.data(), available) != available) return false;
    return true;
}

/// A reader over encoded bytes (which must outlive it), for SDL_mixer's loaders; null when they
/// are too many for SDL's int sizes.
SDL_RWops* readerOf(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

MixerClipData::ChunkPtr quickChunk(std::vector<Uint8>& bytes) {
    // An empty buffer still gets a chunk of one silent frame so that play() has something to start.
    if (bytes.empty()) bytes = std::vector<Uint8>(4, 0);
    return MixerClipData::ChunkPtr(Mix_QuickLoad_RAW(bytes.data(), static_cast<Uint32>(bytes.size())));
}

/// While alive, what the process writes to stderr goes into a scratch file instead; finish() puts
/// it back and returns what was written. The sound libraries under SDL (ALSA, for one) print their
/// complaints straight to stderr when a machine has no sound card; these belong in the log file,
/// not on the player's terminal.
class StderrCapture {
  public:
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        if (file_) saved_ = dup(STDERR_FILENO);
        if (saved_ >= 0 && dup2(fileno(file_.get()), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string finish() {
        restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_.get());
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_.get())) > 0 && text.size() < 65536)
            text.append(buf, n);
        return text;
    }

  private:
    struct Closer {
        void operator()(std::FILE* f) const {
            if (f) std::fclose(f);
        }
    };
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::unique_ptr<std::FILE, Closer> file_;
    int saved_ = -1;
};

/// Each non-empty line of `text` as an info line.
void logLines(Log& log, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) log.info("Sound library: " + text.substr(at, end - at));
        at = end + 1;
    }
}

/// The one line a run without sound says.
void sayNoSound(Log& log, const std::string& why) {
    log.warning("No sound device (" + why + "); the game plays silently");
}

}  // namespace

std::unique_ptr<MixerDevice> MixerDevice::open(Log& log) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        log.warning("Sound device already in use by another engine in this process; this one plays silently");
        return nullptr;
    }
    StderrCapture capture;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::string why = SDL_GetError();
        logLines(log, capture.finish());
        sayNoSound(log, why);
        return nullptr;
    }
    // WAV needs no decoder library; OGG does, and a mixer built without it cannot play OGG clips.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log.warning(std::string("This sound mixer cannot decode OGG sounds: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        logLines(log, capture.finish());
        sayNoSound(log, why);
        return nullptr;
    }
    logLines(log, capture.finish());
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kFirstChannels);
    log.info("Sound device open: " + std::to_string(frequency) + " Hz, " + std::to_string(channels) +
             " channels");
    return std::unique_ptr<MixerDevice>(new MixerDevice(log, frequency, format, channels));
}

MixerDevice::MixerDevice(Log& log, int frequency, Uint16 format, int channels)
    : log_(log),
      frequency_(frequency),
      format_(format),
      channels_(channels),
      reserved_(kFirstChannels, false) {}

MixerDevice::~MixerDevice() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerDevice::prepare(AudioClip& clip) {
    // A long clip that streams is only opened: decoding it whole is what streaming saves.
    if (musicFor(clip)) return true;
    return chunkFor(clip, 1.0f) != nullptr;
}

bool MixerDevice::streams(const AudioClip& clip) {
    return (!clip.file_.empty() || clip.encoded_) && clip.length_ > kStreamSeconds;
}

MixerClipData& MixerDevice::dataFor(AudioClip& clip) {
    auto& data = clip.mixer_;
    if (!data || data->frequency != frequency_ || data->format != format_ || data->channels != channels_) {
        data = std::make_unique<MixerClipData>();
        data->frequency = frequency_;
        data->format = format_;
        data->channels = channels_;
    }
    return *data;
}

Mix_Music* MixerDevice::musicFor(AudioClip& clip) {
    if (!streams(clip)) return nullptr;
    MixerClipData& data = dataFor(clip);
    if (!data.streamTried) {
        data.streamTried = true;
        if (!clip.file_.empty()) {
            data.music.reset(Mix_LoadMUS(clip.file_.c_str()));
        } else {
            // The stream reads the encoded bytes as it plays: they stay alive with the stream.
            data.musicBytes = clip.encoded_;
            if (SDL_RWops* rw = readerOf(*data.musicBytes)) data.music.reset(Mix_LoadMUS_RW(rw, 1));
        }
        if (!data.music)
            log_.info("The sound '" + clip.name_ + "' cannot be streamed (" + Mix_GetError() +
                      "); it is decoded whole");
    }
    return data.music.get();
}

Mix_Chunk* MixerDevice::chunkFor(AudioClip& clip, float pitch) {
    MixerClipData& data = dataFor(clip);
    if (!data.decoded) {
        data.decoded = true;
        if (!clip.file_.empty()) {
            data.fileChunk.reset(Mix_LoadWAV(clip.file_.c_str()));
            if (!data.fileChunk)
                log_.error("Cannot decode the sound '" + clip.file_.string() + "': " + Mix_GetError());
        } else if (clip.encoded_) {
            if (SDL_RWops* rw = readerOf(*clip.encoded_)) data.fileChunk.reset(Mix_LoadWAV_RW(rw, 1));
            if (!data.fileChunk)
                log_.error("Cannot decode the sound '" + clip.name_ + "': " + Mix_GetError());
        } else {
            auto& buf = data.samplesChunk;
            if (convert(clip.samples_.data(), clip.samples_.size() * sizeof(float), AUDIO_F32SYS,
                        clip.channels_, clip.frequency_, format_, channels_, frequency_, buf.bytes))
                buf.chunk = quickChunk(buf.bytes);
            if (!buf.chunk) log_.error("Cannot convert the sound '" + clip.name_ + "': " + SDL_GetError());
        }
    }
    Mix_Chunk* base = data.base();
    if (!base) return nullptr;
    int key = static_cast<int>(std::lround(pitch * 1000.0f));
    if (key == 1000) return base;
    auto it = data.pitched.find(key);
    if (it != data.pitched.end()) return it->second.chunk.get();
    // Playing faster is playing the same frames as if they had been recorded at a higher rate.
    MixerClipData::Buffer buf;
    int fromRate = static_cast<int>(std::lround(frequency_ * (key / 1000.0)));
    if (!convert(base->abuf, base->alen, format_, channels_, fromRate, format_, channels_, frequency_,
                 buf.bytes)) {
        log_.error("Cannot change the pitch of the sound '" + clip.name_ + "': " + SDL_GetError());
        return base;
    }
    buf.chunk = quickChunk(buf.bytes);
    Mix_Chunk* c = buf.chunk.get();
    data.pitched.emplace(key, std::move(buf));
    return c ? c : base;
}

int MixerDevice::freeChannel() {
    for (size_t i = 0; i < reserved_.size(); ++i)
        if (!reserved_[i] && !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    if (reserved_.size() >= kMaxChannels) return -1;
    size_t first = reserved_.size();
    reserved_.resize(first * 2, false);
    Mix_AllocateChannels(static_cast<int>(reserved_.size()));
    return static_cast<int>(first);
}

int MixerDevice::playMusic(AudioClip& clip, Mix_Music* music, bool loop, float volume) {
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) {
        log_.error("Cannot play the sound '" + clip.name_ + "': " + Mix_GetError());
        return -1;
    }
    musicTaken_ = true;
    if (holding_) {
        Mix_PauseMusic();
        held_.insert(kMusicChannel);
    }
    return kMusicChannel;
}

int MixerDevice::play(AudioClip& clip, float pitch, bool loop, float volume) {
    // The one stream goes to the first long clip at normal pitch; any other plays decoded whole.
    if (!musicTaken_ && std::lround(pitch * 1000.0f) == 1000)
        if (Mix_Music* music = musicFor(clip)) return playMusic(clip, music, loop, volume);
    Mix_Chunk* chunk = chunkFor(clip, pitch);
    if (!chunk) return -1;
    int ch = freeChannel();
    if (ch < 0) {
        log_.warning("All " + std::to_string(kMaxChannels) + " sound channels are busy; '" + clip.name_ +
                     "' is not heard");
        return -1;
    }
    Mix_Volume(ch, mixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log_.error("Cannot play the sound '" + clip.name_ + "': " + Mix_GetError());
        return -1;
    }
    reserved_[static_cast<size_t>(ch)] = true;
    if (holding_) {
        // Everything is on hold: the new voice waits with the others.
        Mix_Pause(ch);
        held_.insert(ch);
    }
    return ch;
}

void MixerDevice::release(int channel) {
    if (channel == kMusicChannel) {
        if (!musicTaken_) return;
        Mix_HaltMusic();
        musicTaken_ = false;
        held_.erase(channel);
        return;
    }
    if (channel < 0 || static_cast<size_t>(channel) >= reserved_.size()) return;
    Mix_HaltChannel(channel);
    reserved_[static_cast<size_t>(channel)] = false;
    held_.erase(channel);
}

void MixerDevice::setVolume(int channel, float volume) {
    if (channel == kMusicChannel)
        Mix_VolumeMusic(mixVolume(volume));
    else if (channel >= 0)
        Mix_Volume(channel, mixVolume(volume));
}

void MixerDevice::pause(int channel) {
    if (channel < 0) return;
    if (channel == kMusicChannel)
        Mix_PauseMusic();
    else
        Mix_Pause(channel);
    held_.erase(channel);  // paused by its source: the end of a hold leaves it paused
}

void MixerDevice::resume(int channel) {
    if (channel < 0) return;
    if (holding_)
        held_.insert(channel);  // heard again when the hold ends
    else if (channel == kMusicChannel)
        Mix_ResumeMusic();
    else
        Mix_Resume(channel);
}

void MixerDevice::holdAll() {
    if (holding_) return;
    holding_ = true;
    for (size_t i = 0; i < reserved_.size(); ++i) {
        const int ch = static_cast<int>(i);
        if (reserved_[i] && Mix_Playing(ch) && !Mix_Paused(ch)) {
            Mix_Pause(ch);
            held_.insert(ch);
        }
    }
    if (musicTaken_ && Mix_PlayingMusic() && !Mix_PausedMusic()) {
        Mix_PauseMusic();
        held_.insert(kMusicChannel);
    }
}

void MixerDevice::releaseHold() {
    if (!holding_) return;
    holding_ = false;
    for (int ch : held_) {
        if (ch == kMusicChannel)
            Mix_ResumeMusic();
        else
            Mix_Resume(ch);
    }
    held_.clear();
}

bool MixerDevice::playing(int channel) const {
    if (channel == kMusicChannel) return musicTaken_ && Mix_PlayingMusic() != 0;
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace engine
