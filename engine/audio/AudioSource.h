#pragma once
// AudioSource: plays clips from a scene object. One main clip (play, pause, stop, loop) plus any
// number of overlapping one-shots. Its state is exact with or without a sound device: a clip that
// does not loop stops playing once its length (divided by the pitch) has passed on the unscaled frame
// clock. Disabling the source or its object stops everything it plays. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Audio;
class AudioClip;

class AudioSource : public ComponentOf<AudioSource> {
  public:
    /// Starts the clip whenever the source becomes active and enabled.
    bool playOnAwake = true;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// A different clip stops the one playing.
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    /// Clamped to [0, 1]; applies at once to everything the source plays.
    void setVolume(float volume);
    bool mute() const { return mute_; }
    /// A muted source keeps playing (time runs on) but is not heard.
    void setMute(bool mute);
    bool loop() const { return loop_; }
    /// Applies to the clip playing too: switched off, it ends at the end of the current cycle.
    void setLoop(bool loop);
    float pitch() const { return pitch_; }
    /// Playback speed, clamped to [0.1, 3]; takes effect from the next play or one-shot.
    void setPitch(float pitch);

    /// Plays the clip from its beginning (restarting it when it is playing). Refused, with a warning,
    /// on a disabled or inactive source or without a clip.
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// Holds everything this source plays where it is.
    void pause();
    /// Continues what pause() held.
    void unPause();
    /// Plays a clip once on top of whatever sounds, at the source's volume times `volumeScale`.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    /// The main clip is playing (not paused, not ended). One-shots do not count here.
    bool isPlaying() const;
    bool isPaused() const;
    /// Position in the main clip in seconds (0 when it is not playing or paused).
    float time() const;
    /// One-shots of this source still sounding (paused ones included).
    int playingOneShots() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Ends voices whose clip has run out and frees their channels; called by Audio every frame.
    /// False when nothing is left to look after.
    bool settle();

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        float scale = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        double startedAt = 0;      // on Audio::now(), adjusted on resume
        double pausedElapsed = 0;  // seconds played when paused
        int channel = -1;
    };
    struct State {
        std::optional<Voice> main;
        std::vector<Voice> shots;
    };

    Audio* audio() const;
    double now() const;
    double position(const Voice& v, double now) const;
    bool ended(const Voice& v, double now) const;
    float heardVolume(const Voice& v) const;
    Voice startVoice(std::shared_ptr<AudioClip> clip, float scale, bool loop, bool oneShot);
    void release(Voice& v);

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    float pitch_ = 1;
    Transient<State> state_;
    /// The audio module once found: asked several times a frame, and modules outlive components.
    mutable Transient<Audio*> audio_;
};

}  // namespace engine
