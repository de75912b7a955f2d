#pragma once
// Audio: the sound module. With a device (window runs) every sounding voice of every AudioSource
// mixes on its own SDL2_mixer channel. Headless runs open no device; the sources keep the same exact
// state either way (what plays, where in its clip, when it ends), measured on the unscaled frame
// clock, so tests and automation can tell what was heard. Main thread only.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Module.h"

namespace engine {

class AudioClip;
class AudioSource;
class Component;
class Engine;
class MixerDevice;

/// One sound that was started: a source's play() or playOneShot().
struct AudioPlayRecord {
    std::string clip;    // the clip's name
    std::string source;  // path of the source's scene object
    float volume = 1;    // the source's volume, times the volume scale of a one-shot
    bool muted = false;  // not heard: the source or the whole engine was muted
    bool oneShot = false;
    bool loop = false;
    double time = 0;      // unscaled seconds since start-up when it started
    long long frame = 0;  // frames completed when it started
};

class Audio : public Module {
  public:
    static constexpr size_t kRecordLimit = 512;

    explicit Audio(Engine& engine);
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio() override;

    /// True when a sound device is open (never in headless runs).
    bool hasDevice() const { return device_ != nullptr; }
    /// The sounds started so far, oldest first (the oldest go once kRecordLimit is reached).
    const std::deque<AudioPlayRecord>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    /// How many records name this clip.
    int playedCount(const std::string& clipName) const;

    /// The clock voices run on: unscaled seconds since start-up, like a sound device, minus the
    /// time spent paused engine-wide (it stands still while paused).
    double now() const;

    /// Engine-wide pause, as an app that goes to the background (or shows a full-screen ad):
    /// every voice of every source, music included, holds where it is; sounds started meanwhile
    /// wait too. Resuming brings back exactly what was sounding: voices that their sources
    /// paused stay paused.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// Engine-wide mute: nothing is heard, everything plays on.
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    int order() const override { return 50; }
    void afterLateUpdate() override;

    // Used by AudioSource and AudioClip --------------------------------------------------------
    MixerDevice* device() { return device_.get(); }
    void record(AudioPlayRecord r);
    /// The source has voices that need bookkeeping each frame.
    void track(AudioSource& source);
    /// The clip loaded from this file while some source or scene still holds it, else null:
    /// loading a built-in sound again (each scene builds its own audio player) shares the clip
    /// and its decoded samples instead of decoding the file once more.
    std::shared_ptr<AudioClip> loadedClip(const std::string& file) const;
    void keepLoadedClip(const std::string& file, const std::shared_ptr<AudioClip>& clip);

  private:
    Engine& engine_;
    std::unique_ptr<MixerDevice> device_;
    std::deque<AudioPlayRecord> played_;
    std::vector<std::weak_ptr<Component>> tracked_;
    std::unordered_map<std::string, std::weak_ptr<AudioClip>> loaded_;
    bool paused_ = false;
    bool muted_ = false;
    double pausedAt_ = 0;     // real time when the pause began
    double pausedTotal_ = 0;  // real time spent paused before that
};

}  // namespace engine
