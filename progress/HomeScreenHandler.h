#pragma once
// HomeScreenHandler: the home screen's consent pop-ups. The privacy pop-up shows on every start of
// the home screen until the player has accepted the notice ("FirstOpen" stored); the first home
// screen of a later run marks the first run as over ("FirstOpen" 2). The personalised-ads pop-up
// carries the switch over the stored "PA"; a change that matters replaces the ad service. Each
// pop-up is an object with its own canvas, shown and hidden by its sorting layer ("PopUp" /
// "Hidden"). Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Toggle;
}

namespace tessaro {

class HomeScreenHandler : public engine::ComponentOf<HomeScreenHandler> {
  public:
    static constexpr const char* kFirstOpenKey = "FirstOpen";
    static constexpr const char* kPersonalizedAdsKey = "PA";

    /// The privacy notice was accepted during this run.
    static inline bool FirstTime = false;

    engine::Ref<engine::GameObject> PrivacyPolicyObject;
    engine::Ref<engine::GameObject> PersonalizedAdsObject;

    /// Opens the privacy-policy page (TobrelPluginConfig::PRIVACY_POLICY_URL, from the settings).
    void PrivacyPolicyClicked();
    /// Hides the privacy pop-up and stores "FirstOpen" 1.
    void IAgreeClicked();
    /// Shows the personalised-ads pop-up with the switch set from "PA" (on when missing).
    void ShowPersonalizedAdsPopUp(engine::Toggle& toggle);
    void HidePersonalizedAdsPopUp();
    /// The switch's new value: stores "PA", replaces the ad service and hides the banner, unless
    /// "PA" is not 1 and the switch went off.
    void TogglePersonalizedAdsSettings(bool status);

    void start() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(PrivacyPolicyObject);
        v(PersonalizedAdsObject);
    }

  private:
    void setLayer(engine::GameObject* popUp, const char* layer);
};

}  // namespace tessaro
