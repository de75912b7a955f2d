#include "progress/AudioHandler.h"

#include <utility>

#include "engine/core/Engine.h"
#include "progress/AudioFadeController.h"

namespace tessaro {

namespace {
constexpr const char* kMusicPref = "MusicPref";
constexpr const char* kSfxPref = "SfxPref";
constexpr float kMusicFadeTime = 0.5f;
}  // namespace

void AudioHandler::awake() {
    if (Instance && Instance.get() != this) {
        // A player exists already: this scene's copy goes, the first one's music keeps playing.
        engine().destroy(gameObject());
        return;
    }
    Instance = refAs<AudioHandler>();
    engine().dontDestroyOnLoad(gameObject());
}

void AudioHandler::start() {
    if (Instance.get() != this) return;
    levelLastPage = 1;
    auto sources = gameObject().getComponents<engine::AudioSource>();
    bgAudioSource = sources.size() > 0 ? sources[0]->refAs<engine::AudioSource>() : nullptr;
    sfxAudioSource = sources.size() > 1 ? sources[1]->refAs<engine::AudioSource>() : nullptr;
    auto& prefs = engine().prefs();
    if (!prefs.hasKey(kMusicPref)) return;
    if (prefs.getString(kMusicPref) == "On")
        startRoutine(AudioFadeController::FadeIn(bgAudioSource, kMusicFadeTime));
    else if (auto* music = bgAudioSource.get())
        music->stop();
}

void AudioHandler::PlaySfx(std::string_view sfxName) {
    auto& prefs = engine().prefs();
    if (prefs.hasKey(kSfxPref) && prefs.getString(kSfxPref) == "Off") return;
    engine::AudioSource* sfx = sfxAudioSource.get();
    if (!sfx) return;
    sfx->setVolume(1);
    const std::pair<std::string_view, const std::shared_ptr<engine::AudioClip>*> clips[] = {
        {"Shoot", &shootClip},
        {"Back", &backClip},
        {"Select", &selectClip},
        {"Play", &playClip},
        {"LevelComplete", &levelCompleteClip},
        {"Electric", &electricClip},
        {"PowerUp", &powerUpClip},
        {"WallHit", &wallHitClip},
        {"StrikerHit", &strikerHitClip},
    };
    if (sfxName == "StopAll") {
        sfx->stop();
        return;
    }
    for (auto& [name, clip] : clips)
        if (name == sfxName) {
            if (*clip) sfx->playOneShot(*clip, 1);
            return;
        }
}

void AudioHandler::PauseMusic() {
    if (engine().prefs().getString(kMusicPref) != "On") return;
    engine::GameObject* player = engine().find(kObjectName);
    engine::AudioSource* music = player ? player->getComponent<engine::AudioSource>() : nullptr;
    if (!music) return;
    music->setMute(true);
    music->stop();
}

void AudioHandler::Play(std::string_view sfxName) {
    if (AudioHandler* player = Instance.get()) player->PlaySfx(sfxName);
}

}  // namespace tessaro
