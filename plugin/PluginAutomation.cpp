#include "plugin/PluginAutomation.h"

#include "engine/core/Automation.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/ads/AdsAutomation.h"
#include "sdk/analytics/AnalyticsAutomation.h"
#include "sdk/android/AndroidAutomation.h"

namespace TobrelPlugin {

void AddPluginAutomation(engine::Engine& engine, engine::Automation& driver) {
    sdk::analytics::AddAnalyticsAutomation(engine, driver);
    sdk::android::AddAndroidAutomation(engine, driver);
    // {"ad": "interstitial" | "rewarded"} asks the plugin's ads service, as the game does.
    sdk::ads::AddAdsAutomation(engine, driver, [](sdk::ads::AdKind kind, std::string& error) {
        PluginManager* root = PluginManager::Instance();
        Ads::AdManager* ads = root ? root->adManager() : nullptr;
        if (!ads) {
            error = "no plugin root with an ads service is loaded";
            return false;
        }
        const bool shown = kind == sdk::ads::AdKind::Rewarded ? ads->ShowRewardAd([](bool) {}, false)
                                                              : ads->ShowInterstitialAd([](bool) {});
        if (!shown) error = std::string("no ") + sdk::ads::adKindName(kind) + " ad is ready";
        return shown;
    });
    // {"moreapps": "strip"} asks for the bottom more-apps strip on the scene's canvas, which
    // nothing in the game does; {"wait": "Canvas/Background"} then waits for it to be built.
    driver.addStep("moreapps", [](const nlohmann::json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>() != "strip") {
            error = "\"moreapps\" needs \"strip\"";
            return false;
        }
        PluginManager* root = PluginManager::Instance();
        MoreApps::MoreAppsThumb* thumb = root ? root->moreAppsThumb() : nullptr;
        if (!thumb) {
            error = "no plugin root with a more-apps service is loaded";
            return false;
        }
        thumb->DisplayMoreAppsThumbBottom(nullptr);
        return true;
    });
}

}  // namespace TobrelPlugin
