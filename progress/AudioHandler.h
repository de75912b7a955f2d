#pragma once
// AudioHandler: the game's one audio player. It sits on a scene object named "AudioHandler" that
// carries exactly two audio sources, the music first and the effects second. The first player
// created becomes the single instance and survives every scene load, so the music runs on across
// scenes; a player found in a later scene removes its object at once. It fades the music in when
// the stored "MusicPref" is "On" and plays the named sound effects unless "SfxPref" is "Off".
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tessaro {

class AudioHandler : public engine::ComponentOf<AudioHandler> {
  public:
    /// The name the player's scene object must have (PauseMusic looks it up by it).
    static constexpr std::string_view kObjectName = "AudioHandler";

    /// The surviving player; empty until the first one is created.
    static inline engine::Ref<AudioHandler> Instance;
    /// The music source and the effects source: the player's first and second audio source.
    static inline engine::Ref<engine::AudioSource> bgAudioSource;
    static inline engine::Ref<engine::AudioSource> sfxAudioSource;

    /// The level screen's page that the player last paged to; 1 once the player starts.
    static std::int32_t LevelLastPage() { return levelLastPage; }
    static void LevelLastPage(std::int32_t page) { levelLastPage = page; }

    // The effect clips, set in the scene.
    std::shared_ptr<engine::AudioClip> shootClip, backClip, selectClip, playClip, levelCompleteClip,
        electricClip, powerUpClip, wallHitClip, strikerHitClip;

    /// Plays a sound effect by name ("Shoot", "Back", "Select", "Play", "LevelComplete", "Electric",
    /// "PowerUp", "WallHit", "StrikerHit"; "StopAll" cuts the effects sounding). Exact names only;
    /// any other name does nothing. Nothing plays while the stored "SfxPref" is "Off".
    void PlaySfx(std::string_view sfxName);
    /// Mutes and stops the music while the stored "MusicPref" is "On".
    void PauseMusic();

    /// Plays an effect on the surviving player, if there is one (scenes without a player stay
    /// silent).
    static void Play(std::string_view sfxName);

    void awake() override;
    void start() override;

  private:
    static inline std::int32_t levelLastPage = 0;
};

}  // namespace tessaro
