#include "progress/SettingsController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "progress/AudioHandler.h"

namespace tessaro {

void SettingsController::start() {
    buttonClosed = true;
    auto& prefs = engine().prefs();
    // A missing setting starts "On". Only a default, it goes to the file with the next save (at
    // the latest when the run ends): a first run writes the file once, not once more at start; a
    // run killed before then starts with the same defaults next time.
    if (!prefs.hasKey(kMusicPref)) prefs.setString(kMusicPref, "On");
    if (!prefs.hasKey(kSfxPref)) prefs.setString(kSfxPref, "On");
    if (prefs.getString(kMusicPref) == "Off")
        if (auto* source = music()) {
            source->setMute(true);
            source->stop();
        }
    trigger(musicButton.get(), prefs.getString(kMusicPref));
    trigger(sfxButton.get(), prefs.getString(kSfxPref));
}

void SettingsController::SettingsClicked() {
    AudioHandler::Play("Select");
    if (originalPos == engine::Vec2{0, 0})
        if (auto* m = musicButton.get()) originalPos = m->transform().position().xy();
    RemoveListeners();
    if (buttonClosed) {
        trigger(settingsButton.get(), "Open");
        OpenSettings();
    } else {
        trigger(settingsButton.get(), "Close");
        CloseSettings();
    }
    buttonClosed = !buttonClosed;
}

void SettingsController::OpenSettings() {
    trigger(settingsBg.get(), "Open");
    if (auto* m = musicButton.get()) {
        engine::Vec2 from = m->transform().position().xy();
        TweenMove(*m, from, {from.x, from.y - 1.3f * spriteHeight(*m)}, kSlideTime);
    }
    if (auto* s = sfxButton.get()) {
        engine::Vec2 from = s->transform().position().xy();
        TweenMove(*s, from, {from.x, from.y - 2.4f * spriteHeight(*s)}, kSlideTime);
    }
    if (auto* l = languageButton.get()) {
        engine::Vec2 from = l->transform().position().xy();
        TweenMove(*l, from, {from.x, from.y - 3.5f * spriteHeight(*l)}, kSlideTime);
    }
}

void SettingsController::CloseSettings() {
    trigger(settingsButton.get(), "Close");
    for (auto* button : {musicButton.get(), sfxButton.get(), languageButton.get()})
        if (button) TweenMove(*button, button->transform().position().xy(), originalPos, kSlideTime);
}

void SettingsController::TweenMove(engine::GameObject& gameObj, engine::Vec2 start, engine::Vec2 end,
                                   float time) {
    auto target = gameObj.ref();
    auto self = refAs<SettingsController>();
    engine().require<engine::Tweens>().run(gameObj, gameObj.name(),
                                           {.from = start,
                                            .to = end,
                                            .duration = time,
                                            .ease = engine::Ease::OutCubic,
                                            .onStep =
                                                [target](engine::Vec2 v) {
                                                    if (auto* o = target.get())
                                                        o->transform().setPosition({v.x, v.y, 0});
                                                },
                                            .onComplete =
                                                [self] {
                                                    if (auto* c = self.get()) c->AddListeners();
                                                }});
}

void SettingsController::MusicPressed() {
    auto& prefs = engine().prefs();
    auto* source = music();
    if (prefs.getString(kMusicPref) == "On") {
        trigger(musicButton.get(), "Off");
        if (source) {
            source->setMute(true);
            source->stop();
        }
        prefs.setString(kMusicPref, "Off");
    } else {
        trigger(musicButton.get(), "On");
        if (source) {
            source->setMute(false);
            source->play();
        }
        prefs.setString(kMusicPref, "On");
    }
    prefs.save();
    AudioHandler::Play("Select");
}

void SettingsController::SfxPressed() {
    auto& prefs = engine().prefs();
    const std::string value = prefs.getString(kSfxPref) == "On" ? "Off" : "On";
    trigger(sfxButton.get(), value);
    prefs.setString(kSfxPref, value);
    prefs.save();
    AudioHandler::Play("Select");
}

void SettingsController::ResetButton() {
    trigger(settingsButton.get(), "Idle");
}

void SettingsController::AddListeners() {
    setColliders(true);
}

void SettingsController::RemoveListeners() {
    setColliders(false);
}

void SettingsController::setColliders(bool on) {
    for (auto* button : {settingsButton.get(), musicButton.get(), sfxButton.get(), languageButton.get()})
        if (button)
            for (auto* collider : button->getComponents<engine::Collider2D>()) collider->setEnabled(on);
}

void SettingsController::trigger(engine::GameObject* object, const std::string& name) {
    if (!object) return;
    if (auto* anim = object->getComponent<engine::Animator>()) anim->setTrigger(name);
}

engine::AudioSource* SettingsController::music() const {
    AudioHandler* player = AudioHandler::Instance.get();
    return player ? player->gameObject().getComponent<engine::AudioSource>() : nullptr;
}

float SettingsController::spriteHeight(const engine::GameObject& object) {
    auto* renderer = object.getComponent<engine::SpriteRenderer>();
    return renderer && renderer->sprite() ? renderer->sprite()->worldSize().y : 0;
}

}  // namespace tessaro
