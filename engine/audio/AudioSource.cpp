#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Frame sums of 1/60 land a hair off the exact clip length; that must still count as the end.
constexpr double kEndSlack = 1e-6;
}  // namespace

Audio* AudioSource::audio() const {
    if (!*audio_) *audio_ = engine().find<Audio>();
    return *audio_;
}

double AudioSource::now() const {
    const Audio* a = audio();
    return a ? a->now() : engine().time().realtimeSinceStartup;
}

double AudioSource::position(const Voice& v, double t) const {
    double elapsed = v.paused ? v.pausedElapsed : t - v.startedAt;
    return std::max(0.0, elapsed) * v.pitch;
}

bool AudioSource::ended(const Voice& v, double t) const {
    return !v.loop && position(v, t) >= v.clip->exactLength() - kEndSlack;
}

float AudioSource::heardVolume(const Voice& v) const {
    const Audio* a = audio();
    if (mute_ || (a && a->muted())) return 0.0f;
    return std::clamp(volume_ * v.scale, 0.0f, 1.0f);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (state_->main) {
        release(*state_->main);
        state_->main.reset();
    }
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (Audio* a = audio(); a && a->device()) {
        if (state_->main) a->device()->setVolume(state_->main->channel, heardVolume(*state_->main));
        for (auto& s : state_->shots) a->device()->setVolume(s.channel, heardVolume(s));
    }
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    setVolume(volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    auto& m = state_->main;
    if (!m || m->loop == loop) return;
    double t = now();
    if (!loop) {
        if (m->clip->exactLength() <= 0) {
            m->loop = false;
            return;
        }
        // Keep the place within the current cycle, so that the clip ends at this cycle's end.
        double within = std::fmod(position(*m, t), m->clip->exactLength()) / m->pitch;
        if (m->paused)
            m->pausedElapsed = within;
        else
            m->startedAt = t - within;
    }
    m->loop = loop;
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.1f, 3.0f);
}

AudioSource::Voice AudioSource::startVoice(std::shared_ptr<AudioClip> clip, float scale, bool loop,
                                           bool oneShot) {
    Audio& a = engine().require<Audio>();
    Voice v;
    v.clip = std::move(clip);
    v.scale = scale;
    v.pitch = pitch_;
    v.loop = loop;
    v.startedAt = a.now();
    if (a.device() && v.clip->exactLength() > 0)
        v.channel = a.device()->play(*v.clip, v.pitch, v.loop, heardVolume(v));
    AudioPlayRecord r;
    r.clip = v.clip->name();
    r.source = gameObject().path();
    r.volume = std::clamp(volume_ * scale, 0.0f, 1.0f);
    r.muted = mute_ || a.muted();
    r.oneShot = oneShot;
    r.loop = loop;
    r.time = v.startedAt;
    r.frame = engine().time().frameCount;
    a.record(std::move(r));
    a.track(*this);
    return v;
}

void AudioSource::release(Voice& v) {
    if (v.channel < 0) return;
    if (Audio* a = audio(); a && a->device()) a->device()->release(v.channel);
    v.channel = -1;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        engine().log().warning("Can not play a disabled audio source on '" + gameObject().path() + "'");
        return;
    }
    if (!clip_) {
        engine().log().warning("The audio source on '" + gameObject().path() + "' has no clip to play");
        return;
    }
    if (state_->main) release(*state_->main);
    state_->main = startVoice(clip_, 1.0f, loop_, false);
}

void AudioSource::stop() {
    if (state_->main) {
        release(*state_->main);
        state_->main.reset();
    }
    for (auto& s : state_->shots) release(s);
    state_->shots.clear();
}

void AudioSource::pause() {
    double t = now();
    Audio* a = audio();
    auto hold = [&](Voice& v) {
        if (v.paused || ended(v, t)) return;
        v.paused = true;
        v.pausedElapsed = t - v.startedAt;
        if (a && a->device()) a->device()->pause(v.channel);
    };
    if (state_->main) hold(*state_->main);
    for (auto& s : state_->shots) hold(s);
}

void AudioSource::unPause() {
    double t = now();
    Audio* a = audio();
    auto resume = [&](Voice& v) {
        if (!v.paused) return;
        v.paused = false;
        v.startedAt = t - v.pausedElapsed;
        if (a && a->device()) a->device()->resume(v.channel);
    };
    if (state_->main) resume(*state_->main);
    for (auto& s : state_->shots) resume(s);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        engine().log().warning("playOneShot on '" + gameObject().path() + "' was called without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        engine().log().warning("Can not play a disabled audio source on '" + gameObject().path() + "'");
        return;
    }
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    state_->shots.push_back(startVoice(std::move(clip), scale, false, true));
}

bool AudioSource::isPlaying() const {
    const auto& m = state_->main;
    return m && !m->paused && !ended(*m, now());
}

bool AudioSource::isPaused() const {
    const auto& m = state_->main;
    return m && m->paused && !ended(*m, now());
}

float AudioSource::time() const {
    const auto& m = state_->main;
    if (!m) return 0;
    double t = now();
    if (ended(*m, t)) return 0;
    double len = m->clip->exactLength();
    double pos = position(*m, t);
    if (m->loop && len > 0) pos = std::fmod(pos, len);
    return static_cast<float>(std::min(pos, len));
}

int AudioSource::playingOneShots() const {
    double t = now();
    return static_cast<int>(std::count_if(state_->shots.begin(), state_->shots.end(),
                                          [&](const Voice& v) { return !ended(v, t); }));
}

bool AudioSource::settle() {
    double t = now();
    Audio* a = audio();
    MixerDevice* dev = a ? a->device() : nullptr;
    auto& m = state_->main;
    if (m && ended(*m, t)) {
        release(*m);
        m.reset();
    }
    // A voice switched to looping after it started on a channel without loops: start it again when
    // the channel runs dry.
    if (m && dev && m->loop && !m->paused && m->channel >= 0 && !dev->playing(m->channel)) {
        dev->release(m->channel);
        m->channel = dev->play(*m->clip, m->pitch, true, heardVolume(*m));
    }
    auto& shots = state_->shots;
    for (auto& s : shots)
        if (ended(s, t)) release(s);
    std::erase_if(shots, [&](const Voice& v) { return ended(v, t); });
    return m.has_value() || !shots.empty();
}

void AudioSource::onEnable() {
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

}  // namespace engine
