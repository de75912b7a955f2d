#pragma once
// GameManager: the home screen's buttons. Play starts the level the player reached (the stored
// "LastLevel"), Shop opens the shop, Rate opens this app's page in the platform's store, and the
// settings button's own animation alternates between "Close" and "Open" (the first press after the
// scene starts fires "Close"); Levels opens the level selection. Main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace tessaro {

class GameManager : public engine::ComponentOf<GameManager> {
  public:
    /// The store's deep-link address of an app's page, without the package identifier.
    static constexpr const char* kStoreDeepLink = "market://details?id=";

    bool buttonClosed = false;
    engine::Ref<engine::GameObject> settingsButton;
    /// The settings button's animator, taken at start.
    engine::Ref<engine::Animator> settingAnim;

    /// Sound "Play", events "Play Button Clicked" and "Level Started" (with the level), then the
    /// play scene on the stored "LastLevel".
    void PlayPressed();
    /// Event "Shop Opened", sound "Select", then the shop.
    void OpenStore();
    /// Sound "Select", then the level selection screen (the home screen's Levels button).
    void OpenLevels();
    /// Opens this app's store page through the store's deep link; event "Rate Us Clicked".
    void RateUs();
    void SettingsClicked();
    void OpenSettings();
    void CloseSettings();

    void start() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(settingsButton);
        v(settingAnim);
    }
};

}  // namespace tessaro
