#include "progress/HomeScreenHandler.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"
#include "progress/AudioHandler.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

namespace {

void hideBanner() {
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* ads = root->adManager()) ads->HideBannerAd();
}

}  // namespace

void HomeScreenHandler::setLayer(engine::GameObject* popUp, const char* layer) {
    if (!popUp) return;
    if (auto* canvas = popUp->getComponent<engine::Canvas>()) canvas->setSortingLayerName(layer);
}

void HomeScreenHandler::start() {
    auto& prefs = engine().prefs();
    if (!prefs.hasKey(kFirstOpenKey)) {
        setLayer(PrivacyPolicyObject.get(), "PopUp");
    } else if (!FirstTime) {
        prefs.setInt(kFirstOpenKey, 2);
        prefs.save();
    }
    if (!prefs.hasKey(PrefsHandler::LAST_PLAYER_LEVEL)) {
        prefs.setInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
        prefs.save();
    }
    hideBanner();
}

void HomeScreenHandler::PrivacyPolicyClicked() {
    engine().require<engine::Platform>().openURL(
        TobrelPlugin::TobrelPluginConfig::PRIVACY_POLICY_URL(engine().config()));
}

void HomeScreenHandler::IAgreeClicked() {
    setLayer(PrivacyPolicyObject.get(), "Hidden");
    auto& prefs = engine().prefs();
    prefs.setInt(kFirstOpenKey, 1);
    FirstTime = true;
    prefs.save();
}

void HomeScreenHandler::ShowPersonalizedAdsPopUp(engine::Toggle& toggle) {
    setLayer(PersonalizedAdsObject.get(), "PopUp");
    AudioHandler::Play("Select");
    auto& prefs = engine().prefs();
    // Quietly: opening the pop-up shows the choice, it does not make one.
    toggle.setIsOnWithoutNotify(!prefs.hasKey(kPersonalizedAdsKey) || prefs.getInt(kPersonalizedAdsKey) == 1);
}

void HomeScreenHandler::HidePersonalizedAdsPopUp() {
    AudioHandler::Play("Select");
    setLayer(PersonalizedAdsObject.get(), "Hidden");
}

void HomeScreenHandler::TogglePersonalizedAdsSettings(bool status) {
    auto& prefs = engine().prefs();
    if (prefs.getInt(kPersonalizedAdsKey) != 1 && !status) return;
    prefs.setInt(kPersonalizedAdsKey, status ? 1 : 0);
    prefs.save();
    if (auto* root = TobrelPlugin::PluginManager::Instance()) {
        root->ResetAdManager();
        if (auto* ads = root->adManager()) ads->HideBannerAd();
    }
    engine().log().info(std::string("PA ads toggled!") + (status ? "True" : "False"));
}

}  // namespace tessaro
