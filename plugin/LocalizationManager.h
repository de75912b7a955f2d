#pragma once
// LocalizationManager: the plugin's localisation service (the root's `localization`). It looks
// texts, fonts and sprites up by identifier in the device's language (Platform::systemLanguage,
// which the setting system_language and the --language flag override), falling back to English
// and then to the caller's default:
//
//   const std::string ok = root->localization()->GetText("ok", "OK");
//
// The table is the root's PluginResources.Localization (format in LocalizationData.h). It is read
// once, when the root creates the service; a malformed table is one exception line in the engine
// log and leaves the service unready, so that every lookup returns its default. A scene without a
// table leaves it unready without a line. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/LocalizationData.h"

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::Localization::CSV {

class LocalizationManager {
  public:
    /// Loads the root's table for the device's language.
    explicit LocalizationManager(PluginManager& root);
    /// Loads the root's table as a device set to `language` would ("German"): for previews of
    /// another language, such as the plugin's sample scene.
    LocalizationManager(PluginManager& root, std::string language);

    /// The value of `id` in `column` as type E (std::string, std::shared_ptr<engine::Font> or
    /// std::shared_ptr<engine::Sprite>): the device language's, else English's, else `defValue`.
    template <class E>
    E Get(const std::string& id, E defValue, const std::string& column) const {
        if (!isReady_) return defValue;
        for (const LocalizationData* view : {localizationData_2_.get(), defLocalizationData_.get()}) {
            if (!view) continue;
            if (const LocalizedValue* v = view->find(column, id))
                if (const E* e = std::get_if<E>(v)) return *e;
        }
        return defValue;
    }
    std::string GetText(const std::string& id, std::string defValue) const;
    std::shared_ptr<engine::Font> GetFont(const std::string& id,
                                          std::shared_ptr<engine::Font> defValue) const;
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& id,
                                              std::shared_ptr<engine::Sprite> defValue) const;

    /// Builds both language views from the table's text; on a malformed table writes one
    /// exception line to the engine log and leaves the service unready.
    void LoadData(const std::string& csv);

    /// The text of the language looked up first for a text of the English column ("Later" ->
    /// "Plus tard"), or nothing when the English column has no such text or the service is unready.
    std::optional<std::string> Translate(std::string_view english) const;
    /// The languages the table's header names, in its order (empty without a table).
    static std::vector<std::string> Languages(const std::string& csv);

    /// Both views built without error.
    bool isReady() const { return isReady_; }
    /// The language the service looks up first ("French").
    const std::string& language() const { return language_; }
    /// The device language's view, and English's (the same object on an English device).
    const std::shared_ptr<const LocalizationData>& localizationData_2() const { return localizationData_2_; }
    const std::shared_ptr<const LocalizationData>& defLocalizationData() const {
        return defLocalizationData_;
    }

  private:
    void load();

    PluginManager& root_;
    std::string language_;
    std::shared_ptr<const LocalizationData> localizationData_2_;
    std::shared_ptr<const LocalizationData> defLocalizationData_;
    bool isReady_ = false;
    // The English column's texts and their identifiers, made at the first Translate.
    mutable std::optional<std::map<std::string, std::string, std::less<>>> englishIds_;
};

}  // namespace TobrelPlugin::Localization::CSV
