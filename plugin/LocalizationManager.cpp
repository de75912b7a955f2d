#include "plugin/LocalizationManager.h"

#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"

namespace TobrelPlugin::Localization::CSV {

namespace {
constexpr const char* kEnglish = "English";

/// A table cell cannot hold a line feed: a text of several lines writes "\\n" for each.
std::string lineFeeds(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}
}  // namespace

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
        const LocalizationData::Table table = LocalizationData::Split(splitCells(csv, '\n'));
        auto device = std::make_shared<const LocalizationData>(table, language_, root_.engine());
        auto english = language_ == kEnglish
                           ? device
                           : std::make_shared<const LocalizationData>(table, kEnglish, root_.engine());
        localizationData_2_ = std::move(device);
        defLocalizationData_ = std::move(english);
        isReady_ = true;
    } catch (const LocalizationError& e) {
        root_.engine().log().exception(std::string("LocalizationException: ") + e.what() +
                                       "; texts keep their defaults");
    }
}

std::optional<std::string> LocalizationManager::Translate(std::string_view english) const {
    if (!isReady_ || !defLocalizationData_) return std::nullopt;
    if (!englishIds_) {
        englishIds_.emplace();
        const auto& columns = defLocalizationData_->data();
        if (auto column = columns.find("Text"); column != columns.end())
            for (const auto& [id, value] : column->second)
                if (const auto* text = std::get_if<std::string>(&value))
                    englishIds_->emplace(lineFeeds(*text), id);
    }
    auto it = englishIds_->find(english);
    if (it == englishIds_->end()) return std::nullopt;
    return lineFeeds(GetText(it->second, std::string(english)));
}

std::vector<std::string> LocalizationManager::Languages(const std::string& csv) {
    std::vector<std::string> out;
    bool title = true;
    for (const std::string& cell : splitCells(csv.substr(0, csv.find('\n')), ';')) {
        if (cell.empty()) continue;
        if (title) {
            title = false;  // the identifier column's title
            continue;
        }
        out.push_back(cell);
    }
    return out;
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
