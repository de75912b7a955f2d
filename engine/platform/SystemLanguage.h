#pragma once
// The system language as the engine names it ("English", "French", ...), derived from a locale.

#include <string_view>

namespace engine {

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown
};

/// The English name of the value: "English", "ChineseSimplified", "Unknown".
const char* languageName(SystemLanguage language);
/// The value named so (exact, case-sensitive), or Unknown.
SystemLanguage languageFromName(std::string_view name);

/// The language of a POSIX locale name such as "fr_FR.UTF-8", "de", "pt_BR@latin" or "zh_TW".
/// "C" and "POSIX" are English; an empty or unrecognised name is Unknown.
SystemLanguage languageFromLocale(std::string_view locale);

}  // namespace engine
