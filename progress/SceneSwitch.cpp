#include "progress/SceneSwitch.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/CheckCollision.h"
#include "plugin/AdManager.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/LevelSelector.h"

namespace tessaro {

namespace {

void logLevelEvent(const std::string& name) {
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* analytics = root->analytics())
            analytics->LogEvent(
                name, std::vector<std::string>{"Action", std::to_string(LevelSelector::SELECTED_LEVEL)});
}

}  // namespace

void SceneSwitch::OpenStore() {
    engine().loadScene("ShopScene");
}

void SceneSwitch::OpenLevel() {
    if (!Enabled()) return;
    engine().log().info("Open level Pressed");
    AudioHandler::Play("Select");
    logLevelEvent("Back From Level");
    engine().loadScene("LevelScene");
}

void SceneSwitch::OpenHome() {
    AudioHandler::Play("Select");
    engine().loadScene("HomeScene");
}

void SceneSwitch::NextLevel() {
    AudioHandler::Play("Select");
    logLevelEvent("Next Pressed");
    ++LevelSelector::SELECTED_LEVEL;
    interstitialCadence();
    if (LevelSelector::SELECTED_LEVEL > LevelSelector::numberOfLevels) LevelSelector::SELECTED_LEVEL = 1;
    engine().loadScene("PlayScene");
}

void SceneSwitch::ReplayLevel() {
    if (!Enabled()) return;
    AudioHandler::Play("Select");
    logLevelEvent("Level Replayed");
    engine().loadScene("PlayScene");
}

void SceneSwitch::interstitialCadence() {
    auto* root = TobrelPlugin::PluginManager::Instance();
    auto* ads = root ? root->adManager() : nullptr;
    auto& prefs = engine().prefs();
    if (prefs.getInt("FirstOpen") == 1) {
        // The first run: no interstitial before ten levels were completed; the first one shown
        // ends the first-run rule for good.
        if (CheckCollision::GameCounter > kFirstRunLevels && ads && ads->ShowInterstitialAd({})) {
            prefs.setInt("FirstOpen", 2);
            prefs.save();
            canShowAd = 0;
        }
        return;
    }
    if (canShowAd < kPressesPerAd) {
        ++canShowAd;
        return;
    }
    // Asked on every press from the fifth on, until one was ready and shown.
    if (ads && ads->ShowInterstitialAd({})) canShowAd = 0;
}

}  // namespace tessaro
