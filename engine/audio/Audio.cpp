#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerDevice.h"
#include "engine/core/Engine.h"

namespace engine {

Audio::Audio(Engine& engine) : engine_(engine) {
    if (!engine.headless()) device_ = MixerDevice::open(engine.log());
    engine.exposed().add("audio.played", [this] {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& r : played_)
            list.push_back({{"clip", r.clip},
                            {"source", r.source},
                            {"volume", r.volume},
                            {"muted", r.muted},
                            {"oneShot", r.oneShot},
                            {"loop", r.loop},
                            {"time", r.time},
                            {"frame", r.frame}});
        return list;
    });
    engine.exposed().add("audio.device", [this] { return nlohmann::json(hasDevice()); });
    engine.exposed().add("audio.paused", [this] { return nlohmann::json(paused_); });
    engine.exposed().add("audio.muted", [this] { return nlohmann::json(muted_); });
}

Audio::~Audio() = default;

double Audio::now() const {
    const double real = engine_.time().realtimeSinceStartup;
    return (paused_ ? pausedAt_ : real) - pausedTotal_;
}

void Audio::setPaused(bool paused) {
    if (paused == paused_) return;
    const double real = engine_.time().realtimeSinceStartup;
    if (paused) {
        pausedAt_ = real;
        if (device_) device_->holdAll();
    } else {
        pausedTotal_ += real - pausedAt_;
        if (device_) device_->releaseHold();
    }
    paused_ = paused;
}

void Audio::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    // Every voice sounds from a tracked source; tell their channels the new volume.
    for (auto& w : tracked_)
        if (auto c = w.lock()) {
            auto& source = static_cast<AudioSource&>(*c);
            source.setVolume(source.volume());
        }
}

int Audio::playedCount(const std::string& clipName) const {
    return static_cast<int>(std::count_if(played_.begin(), played_.end(),
                                          [&](const AudioPlayRecord& r) { return r.clip == clipName; }));
}

void Audio::record(AudioPlayRecord r) {
    played_.push_back(std::move(r));
    while (played_.size() > kRecordLimit) played_.pop_front();
}

void Audio::track(AudioSource& source) {
    auto self = source.shared_from_this();
    for (auto& w : tracked_)
        if (w.lock() == self) return;
    tracked_.push_back(self);
}

void Audio::afterLateUpdate() {
    // Keep only the sources that still have something sounding (in place: no list made a frame).
    std::erase_if(tracked_, [](const std::weak_ptr<Component>& w) {
        auto c = w.lock();
        return !c || !static_cast<AudioSource&>(*c).settle();
    });
}

}  // namespace engine
