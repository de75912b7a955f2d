#include "progress/GameManager.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

namespace {

TobrelPlugin::Analytics::AnalyticsManager* analytics() {
    auto* root = TobrelPlugin::PluginManager::Instance();
    return root ? root->analytics() : nullptr;
}

}  // namespace

void GameManager::start() {
    buttonClosed = true;
    engine::GameObject* button = settingsButton.get();
    settingAnim = button ? button->getRef<engine::Animator>() : engine::Ref<engine::Animator>();
}

void GameManager::PlayPressed() {
    AudioHandler::Play("Play");
    if (auto* a = analytics()) a->LogEvent("Play Button Clicked");
    int level = engine().prefs().getInt(PrefsHandler::LAST_PLAYER_LEVEL);
    // A stored level outside the game (a damaged or hand-edited store) would open an empty board.
    if (level < 1 || level > LevelSelector::numberOfLevels) {
        engine().log().warning("The stored LastLevel " + std::to_string(level) +
                               " is not a level of the game; playing level 1");
        level = 1;
    }
    if (auto* a = analytics())
        a->LogEvent("Level Started", std::vector<std::string>{"Action", std::to_string(level)});
    LevelSelector::SELECTED_LEVEL = level;
    engine().loadScene("PlayScene");
}

void GameManager::OpenStore() {
    if (auto* a = analytics()) a->LogEvent("Shop Opened");
    AudioHandler::Play("Select");
    engine().loadScene("ShopScene");
}

void GameManager::OpenLevels() {
    AudioHandler::Play("Select");
    engine().loadScene("LevelScene");
}

void GameManager::RateUs() {
    auto& platform = engine().require<engine::Platform>();
    platform.openURL(std::string(kStoreDeepLink) + platform.packageIdentifier());
    if (auto* a = analytics()) a->LogEvent("Rate Us Clicked");
}

void GameManager::SettingsClicked() {
    const bool wasClosed = buttonClosed;
    buttonClosed = !buttonClosed;
    if (wasClosed)
        CloseSettings();
    else
        OpenSettings();
}

void GameManager::OpenSettings() {
    if (auto* anim = settingAnim.get()) anim->setTrigger("Open");
}

void GameManager::CloseSettings() {
    if (auto* anim = settingAnim.get()) anim->setTrigger("Close");
}

}  // namespace tessaro
