#include "engine/platform/SystemLanguage.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr std::array<const char*, static_cast<std::size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Hindi",
    "Unknown"};

// ISO 639 codes (two letters, a few three-letter and legacy ones) of the languages above.
constexpr std::pair<const char*, SystemLanguage> kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
    {"hi", SystemLanguage::Hindi},
};

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const char* languageName(SystemLanguage language) {
    const auto i = static_cast<std::size_t>(language);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

SystemLanguage languageFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<SystemLanguage>(i);
    return SystemLanguage::Unknown;
}

SystemLanguage languageFromLocale(std::string_view locale) {
    if (locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") return SystemLanguage::English;
    // language[_territory][.codeset][@modifier]; a BCP 47 tag ("zh-Hant-TW") is read the same way.
    const auto end = locale.find_first_of("_.@-");
    const std::string language = lower(locale.substr(0, end));
    if (language.empty()) return SystemLanguage::Unknown;
    if (language == "zh" || language == "zho" || language == "chi") {
        // The script or territory that follows tells the written form.
        const std::string rest =
            end == std::string_view::npos ? std::string() : lower(locale.substr(end + 1));
        const std::string next = rest.substr(0, rest.find_first_of("_-.@"));
        for (const char* t : {"tw", "hk", "mo", "hant"})
            if (next == t) return SystemLanguage::ChineseTraditional;
        for (const char* t : {"cn", "sg", "hans"})
            if (next == t) return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    for (const auto& [code, lang] : kCodes)
        if (language == code) return lang;
    return SystemLanguage::Unknown;
}

}  // namespace engine
