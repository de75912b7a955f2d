#pragma once
// SettingsController: the settings panel of the home screen. The settings button slides the music
// and sound buttons out below it (and back to where the music button rested) in 0.6 s with a cubic
// ease-out; while a slide runs, the three buttons' 2D colliders are off, so no press reaches them.
// The music and sound buttons switch the stored "MusicPref" / "SfxPref" between "On" and "Off" and
// show it through their animators' triggers; the music switch mutes and stops the music, or
// unmutes it and plays it again from the start. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace tessaro {

class SettingsController : public engine::ComponentOf<SettingsController> {
  public:
    static constexpr const char* kMusicPref = "MusicPref";
    static constexpr const char* kSfxPref = "SfxPref";
    /// Seconds a slide of the buttons takes.
    static constexpr float kSlideTime = 0.6f;

    bool buttonClosed = false;
    /// Sprites with 2D colliders and animators; the background has an animator.
    engine::Ref<engine::GameObject> settingsButton, musicButton, sfxButton, settingsBg;
    /// Optional: the language button, which slides out below the sound button.
    engine::Ref<engine::GameObject> languageButton;
    /// The music button's resting place, taken at the first press of the settings button.
    engine::Vec2 originalPos{0, 0};

    void SettingsClicked();
    void MusicPressed();
    void SfxPressed();
    /// Fires "Idle" on the settings button's animator.
    void ResetButton();

    void OpenSettings();
    void CloseSettings();
    /// Slides an object's world position from `start` to `end` over `time` seconds; the buttons
    /// come alive again when it ends.
    void TweenMove(engine::GameObject& gameObj, engine::Vec2 start, engine::Vec2 end, float time);
    /// Switches the three buttons' 2D colliders on / off.
    void AddListeners();
    void RemoveListeners();

    void start() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(settingsButton);
        v(musicButton);
        v(sfxButton);
        v(settingsBg);
        v(languageButton);
    }

  private:
    void trigger(engine::GameObject* object, const std::string& name);
    void setColliders(bool on);
    /// The music source: the first audio source of the audio player's object.
    engine::AudioSource* music() const;
    /// The height of the object's sprite in world units (0 without a sprite).
    static float spriteHeight(const engine::GameObject& object);
};

}  // namespace tessaro
