#include "plugin/LocalizationManager.h"

#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"

namespace TobrelPlugin::Localization::CSV {

namespace {
constexpr const char* kEnglish = "English";
}

LocalizationManager::LocalizationManager(PluginManager& root)
    : root_(root),
      language_(engine::languageName(root.engine().require<engine::Platform>().systemLanguage())) {
    load();
}

LocalizationManager::LocalizationManager(PluginManager& root, std::string language)
    : root_(root), language_(std::move(language)) {
    load();
}

void LocalizationManager::load() {
    PluginResources* resources = root_.Resources.get();
    if (!resources) {
        root_.engine().log().exception(
            "LocalizationManager: the plugin root has no PluginResources; texts keep their defaults");
        return;
    }
    // A scene without a table is no error: every lookup gives its default.
    if (!resources->Localization) return;
    LoadData(*resources->Localization);
}

void LocalizationManager::LoadData(const std::string& csv) {
    isReady_ = false;
    localizationData_2_.reset();
    defLocalizationData_.reset();
    try {
        const std::vector<std::string> lines = splitCells(csv, '\n');
        auto device = std::make_shared<const LocalizationData>(lines, language_, root_.engine());
        auto english = language_ == kEnglish
                           ? device
                           : std::make_shared<const LocalizationData>(lines, kEnglish, root_.engine());
        localizationData_2_ = std::move(device);
        defLocalizationData_ = std::move(english);
        isReady_ = true;
    } catch (const LocalizationError& e) {
        root_.engine().log().exception(std::string("LocalizationException: ") + e.what() +
                                       "; texts keep their defaults");
    }
}

std::string LocalizationManager::GetText(const std::string& id, std::string defValue) const {
    return Get<std::string>(id, std::move(defValue), "Text");
}

std::shared_ptr<engine::Font> LocalizationManager::GetFont(const std::string& id,
                                                           std::shared_ptr<engine::Font> defValue) const {
    return Get<std::shared_ptr<engine::Font>>(id, std::move(defValue), "Font");
}

std::shared_ptr<engine::Sprite> LocalizationManager::GetSprite(
    const std::string& id, std::shared_ptr<engine::Sprite> defValue) const {
    return Get<std::shared_ptr<engine::Sprite>>(id, std::move(defValue), "Sprite");
}

}  // namespace TobrelPlugin::Localization::CSV
