#include "progress/LevelSelector.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "plugin/AdManager.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/CoinsHandler.h"
#include "progress/LevelInfo.h"

namespace tessaro {

namespace {

/// A whole decimal number, or 0 when the text is not one.
std::int32_t parseOrZero(const std::string& text) {
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

engine::GameObject* childAt(engine::GameObject* parent, size_t i) {
    return parent && i < parent->childCount() ? &parent->child(i) : nullptr;
}

}  // namespace

void LevelSelector::start() {
    CoinsHandler::UpdateScreen(engine());
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* ads = root->adManager()) ads->ShowBannerAd();
    if (auto* icon = levelIcon.get())
        if (auto* rt = icon->getComponent<engine::RectTransform>()) iconDimensions = rt->rect();
    LoadPanels();
}

void LevelSelector::LoadPanels() {
    engine::GameObject* page = levelHolder.get();
    if (!page) {
        engine().log().error("LevelSelector: no level holder to build the grid in");
        return;
    }
    page->setParent(thisCanvas.get(), false);
    page->setParent(contentholder.get(), true);
    page->setName("Page-1");
    page->transform().setLocalPosition({0, 0, 0});
    SetUpGrid(*page, engine::TextAnchor::MiddleCenter);
    LoadIcons(numberOfLevels, *page);
}

void LevelSelector::SetUpGrid(engine::GameObject& panel, engine::TextAnchor alignment) {
    auto* grid = panel.getComponent<engine::GridLayoutGroup>();
    if (!grid) grid = &panel.addComponent<engine::GridLayoutGroup>();
    grid->setCellSize({iconDimensions.width, iconDimensions.height});
    grid->setChildAlignment(alignment);
    grid->setSpacing(iconSpacing);
    grid->setPadding({.left = 0, .right = 0, .top = 100, .bottom = 250});
}

void LevelSelector::LoadIcons(std::int32_t numberOfIcons, engine::GameObject& parentObject) {
    engine::GameObject* icon = levelIcon.get();
    if (!icon) {
        engine().log().error("LevelSelector: no level icon template");
        return;
    }
    const std::vector<Level> records = LevelInfo::GetAllLevelInfo(engine());
    const std::int32_t highestOpen = static_cast<std::int32_t>(records.size()) + 1;
    for (std::int32_t i = 0; i < numberOfIcons; ++i) {
        const std::int32_t n = ++currentLevelCount;
        engine::GameObject& clone = engine().instantiate(*icon);
        clone.setActive(true);
        auto* button = clone.getComponent<engine::Button>();
        auto* label = clone.getComponentInChildren<engine::Label>(true);
        engine::GameObject* lockStatus = clone.findChild("LockStatus");
        engine::GameObject* stars = childAt(lockStatus, 0);
        engine::GameObject* lock = childAt(lockStatus, 1);
        if (n > highestOpen) {
            if (button) button->setInteractable(false);
            if (stars) stars->setActive(true);
            if (lock) lock->setActive(true);
            if (auto* lockNumber = lock ? lock->getComponentInChildren<engine::Label>(true) : nullptr)
                lockNumber->setText(std::to_string(n));
        } else {
            engine().log().info("Current Level = " + std::to_string(n));
            if (button) {
                auto self = refAs<LevelSelector>();
                auto target = clone.ref();
                button->onClick().addListener([self, target] {
                    if (auto* s = self.get())
                        if (auto* t = target.get()) s->iconTapped(*t);
                });
            }
            if (stars) stars->setActive(true);
            if (lock) lock->setActive(false);
            if (engine().prefs().hasKey(LevelInfo::Key(n)) &&
                n - 1 < static_cast<std::int32_t>(records.size()) && stars) {
                const int earned = std::clamp(records[static_cast<size_t>(n - 1)].stars, 0,
                                              static_cast<int>(stars->childCount()));
                for (int s = 0; s < earned; ++s)
                    if (auto* image = stars->child(static_cast<size_t>(s)).getComponent<engine::Image>())
                        image->setSprite(FilledsStar);
            }
        }
        if (label) label->setText(std::to_string(n));
        clone.setParent(thisCanvas.get(), false);
        clone.setParent(&parentObject, true);
        clone.setName("Level " + std::to_string(n));
    }
    if (auto* rt = levelHolder.get() ? levelHolder->getComponent<engine::RectTransform>() : nullptr)
        rt->setPivot({0.5f, 1});
    if (auto* page = levelHolder.get()) page->transform().setLocalPosition({0, loc, 0});
}

void LevelSelector::iconTapped(engine::GameObject& icon) {
    auto* label = icon.getComponentInChildren<engine::Label>(true);
    const std::string text = label ? label->text() : std::string();
    const std::string page = levelHolder.get() ? levelHolder->name() : std::string();
    engine().log().info(page + "Tapped on :  " + text);
    AudioHandler::Play("Select");
    StartGamePlay(parseOrZero(text));
}

void LevelSelector::StartGamePlay(std::int32_t level) {
    engine().log().info("level  === " + std::to_string(level));
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* analytics = root->analytics())
            analytics->LogEvent("Level Started", std::vector<std::string>{"Action", std::to_string(level)});
    SELECTED_LEVEL = level;
    if (auto* page = levelHolder.get()) loc = page->transform().localPosition().y;
    engine().loadScene("PlayScene");
}

}  // namespace tessaro
