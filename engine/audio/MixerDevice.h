#pragma once
// MixerDevice: the sound device side of the Audio module, on SDL2_mixer channels. Each sounding voice
// holds one channel from start until the Audio module releases it, so a channel is never shared by
// two voices. Used only by the Audio module; main thread only (SDL_mixer mixes on its own thread).

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace engine {

class AudioClip;
class Log;

/// A clip's sound in the device's format, plus copies resampled for other pitches.
struct MixerClipData {
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct Buffer {
        std::vector<Uint8> bytes;  // owned here; the chunk only points at it
        ChunkPtr chunk;
    };

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ChunkPtr fileChunk;             // decoded by SDL_mixer (file clips)
    Buffer samplesChunk;            // converted from the clip's samples (clips made in code)
    std::map<int, Buffer> pitched;  // by pitch in thousandths
    Mix_Chunk* base() const { return fileChunk ? fileChunk.get() : samplesChunk.chunk.get(); }
};

class MixerDevice {
  public:
    /// Opens the default sound device. nullptr, with a log line, when there is none or when another
    /// engine in this process already holds the mixer.
    static std::unique_ptr<MixerDevice> open(Log& log);
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;
    ~MixerDevice();

    /// Converts the clip for this device (once). False, with a log line, when it cannot be decoded.
    bool prepare(AudioClip& clip);
    /// Starts the clip on a free channel; the channel number, or -1 (logged) when it cannot play.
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
    Mix_Chunk* chunkFor(AudioClip& clip, float pitch);
    int freeChannel();

    Log& log_;
    int frequency_;
    Uint16 format_;
    int channels_;
    std::vector<bool> reserved_;
    std::set<int> held_;  // channels the hold paused
    bool holding_ = false;
};

}  // namespace engine
