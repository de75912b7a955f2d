#pragma once
// MixerDevice: the sound device side of the Audio module, on SDL2_mixer channels. Each sounding voice
// holds one channel from start until the Audio module releases it, so a channel is never shared by
// two voices. Used only by the Audio module; main thread only (SDL_mixer mixes on its own thread).

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class Log;

/// A clip's sound in the device's format, plus copies resampled for other pitches. A long file
/// clip also gets a music stream, so that at normal pitch it is decoded as it plays.
struct MixerClipData {
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct MusicFree {
        void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
    };
    using MusicPtr = std::unique_ptr<Mix_Music, MusicFree>;
    struct Buffer {
        std::vector<Uint8> bytes;  // owned here; the chunk only points at it
        ChunkPtr chunk;
    };

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    bool decoded = false;                           // the whole sound was decoded (or tried: logged once)
    bool streamTried = false;                       // music was tried
    ChunkPtr fileChunk;                             // decoded by SDL_mixer (file clips)
    MusicPtr music;                                 // streamed by SDL_mixer (long file clips)
    std::shared_ptr<const std::string> musicBytes;  // the encoded file the stream reads
    Buffer samplesChunk;                            // converted from the clip's samples (clips made in code)
    std::map<int, Buffer> pitched;                  // by pitch in thousandths
    Mix_Chunk* base() const { return fileChunk ? fileChunk.get() : samplesChunk.chunk.get(); }
};

class MixerDevice {
  public:
    /// The channel number of the one music stream: file clips longer than this many seconds
    /// play on it at normal pitch, decoded as they play instead of whole.
    static constexpr int kMusicChannel = 1 << 20;
    static constexpr double kStreamSeconds = 10.0;

    /// Opens the default sound device. nullptr, with a log line, when there is none or when another
    /// engine in this process already holds the mixer.
    static std::unique_ptr<MixerDevice> open(Log& log);
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;
    ~MixerDevice();

    /// Converts the clip for this device (once). False, with a log line, when it cannot be decoded.
    /// A long file clip only opens its stream here.
    bool prepare(AudioClip& clip);
    /// Starts the clip on a free channel; the channel number, or -1 (logged) when it cannot play.
    /// A long file clip at normal pitch takes the music stream (kMusicChannel) when it is free.
    int play(AudioClip& clip, float pitch, bool loop, float volume);
    /// Stops the channel and makes it free for the next voice.
    void release(int channel);
    void setVolume(int channel, float volume);
    /// A source's own pause and resume of its channel. During a hold, a resumed channel stays
    /// silent until the hold ends.
    void pause(int channel);
    void resume(int channel);
    /// Puts every sounding channel on hold (and every channel started meanwhile); releaseHold
    /// resumes exactly those, so channels that their sources paused stay paused.
    void holdAll();
    void releaseHold();
    /// Whether the channel is still producing sound.
    bool playing(int channel) const;

  private:
    MixerDevice(Log& log, int frequency, Uint16 format, int channels);
    MixerClipData& dataFor(AudioClip& clip);
    Mix_Chunk* chunkFor(AudioClip& clip, float pitch);
    /// The clip's music stream, opened on first use; null when the clip does not stream or
    /// the stream cannot be opened.
    Mix_Music* musicFor(AudioClip& clip);
    static bool streams(const AudioClip& clip);
    int playMusic(AudioClip& clip, Mix_Music* music, bool loop, float volume);
    int freeChannel();

    Log& log_;
    int frequency_;
    Uint16 format_;
    int channels_;
    std::vector<bool> reserved_;
    std::set<int> held_;  // channels the hold paused
    bool holding_ = false;
    bool musicTaken_ = false;  // a voice holds the music stream
};

}  // namespace engine
