// libFuzzer target: arbitrary bytes as the localisation table, loaded by the plugin root's
// localisation service for a device language that follows from the input. Loading never throws;
// a table that is refused leaves the service unready with one exception line; a table read gives
// exactly the columns of its second line, identifiers without surrounding white space, values of
// their column's kind, and lookups that fall from the device language to English to the default.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginResources.h"
#include "support/PluginRoot.h"

namespace {

using TobrelPlugin::Localization::CSV::LocalizationData;
using TobrelPlugin::Localization::CSV::LocalizationManager;
using TobrelPlugin::Localization::CSV::LocalizedValue;

int exceptionLines(engine::Engine& e) {
    int n = 0;
    for (const auto& l : e.log().lines()) n += l.kind == engine::LogKind::Exception;
    return n;
}

bool trimmed(const std::string& s) {
    constexpr std::string_view space = " \t\r\n\v\f";
    return !s.empty() && space.find(s.front()) == std::string_view::npos &&
           space.find(s.back()) == std::string_view::npos;
}

void checkView(const LocalizationData& view) {
    for (const auto& [column, values] : view.data()) {
        for (const auto& [id, value] : values) {
            fuzzing::require(trimmed(id), "an identifier is read without surrounding white space");
            if (column == "Font")
                fuzzing::require(!std::holds_alternative<std::string>(value) &&
                                     !std::holds_alternative<std::shared_ptr<engine::Sprite>>(value),
                                 "a font cell holds a font or nothing");
            else if (column == "Sprite")
                fuzzing::require(!std::holds_alternative<std::string>(value) &&
                                     !std::holds_alternative<std::shared_ptr<engine::Font>>(value),
                                 "a sprite cell holds a sprite or nothing");
            else
                fuzzing::require(
                    std::holds_alternative<std::string>(value) && !std::get<std::string>(value).empty(),
                    "a text cell holds its text");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::PluginKit kit;
    static const char* const languages[] = {"English", "French", "German", "Klingon"};
    auto& e = *kit.engine;
    e.log().clear();
    const std::string table(reinterpret_cast<const char*>(data), size);
    kit.root->Resources->Localization = table;
    LocalizationManager service(*kit.root, languages[size % 4]);

    if (!service.isReady()) {
        fuzzing::require(exceptionLines(e) == 1, "a refused table is one exception line");
        fuzzing::require(service.GetText("ok", "\x01") == "\x01", "an unready service gives the default");
        return 0;
    }
    fuzzing::require(exceptionLines(e) == 0, "a table read writes no exception line");
    const auto& device = service.localizationData_2();
    const auto& english = service.defLocalizationData();
    fuzzing::require(device && english, "a table read gives both views");
    fuzzing::require(device->data().size() == english->data().size(), "both views have the same columns");
    for (const auto& [column, values] : english->data())
        fuzzing::require(device->data().count(column) == 1, "both views have the same columns");
    checkView(*device);
    checkView(*english);

    // Text lookups: the device language's, else English's, else the default.
    const std::string none = "\x01none";
    for (const LocalizationData* view : {device.get(), english.get()}) {
        auto texts = view->data().find("Text");
        if (texts == view->data().end()) continue;
        for (const auto& [id, value] : texts->second) {
            const LocalizedValue* mine = device->find("Text", id);
            const LocalizedValue* fallback = english->find("Text", id);
            const std::string want = mine       ? std::get<std::string>(*mine)
                                     : fallback ? std::get<std::string>(*fallback)
                                                : none;
            fuzzing::require(service.GetText(id, none) == want,
                             "a lookup falls from the device language to English");
        }
    }
    return 0;
}
