// The localisation service on a real plugin root: lookups through the device language, English
// and the caller's default over a table of cases, header and column matching, skipped lines,
// carriage returns, fonts and sprites from the resources, every malformed table failing the whole
// load with one exception line, a missing table failing silently, the shipped table, and the
// device language taken from the setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PluginFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginResources.h"

using namespace TobrelPlugin;
using TobrelPlugin::Localization::CSV::LocalizationData;
using TobrelPlugin::Localization::CSV::LocalizationManager;
namespace fs = std::filesystem;

namespace {

// Three languages of two columns each ("Note" is a text column of another name).
constexpr const char* kTable =
    "Key;English;;French;;German;\n"
    "2;Text;Note\n"
    "ok;OK;en-note;D'accord;fr-note;;\n"
    "later;Later;;;;Später;\n"
    "only_fr;;;Seulement;;;\n"
    "none;;;;;;\n"
    "  spaced\t;Spaced;;Espacé;;;\n"
    "   ;blank-en;;blank-fr;;blank-de;\n"
    "\n"
    "last;Last;;Dernier;;Letzter;";

int countKind(engine::Engine& e, engine::LogKind kind) {
    int n = 0;
    for (const auto& l : e.log().lines()) n += l.kind == kind;
    return n;
}

/// Error and exception lines about the table or its resources (other services of a root in a
/// bare assets folder have their own complaints).
int tableLines(engine::Engine& e) {
    int n = 0;
    for (const auto& l : e.log().lines())
        if ((l.kind == engine::LogKind::Error || l.kind == engine::LogKind::Exception) &&
            (l.text.find("ocalization") != std::string::npos ||
             l.text.find("not found") != std::string::npos))
            ++n;
    return n;
}

struct LocalizationFixture : ::testing::Test {
    testing_support::TestEngine t;
    PluginManager& root = plugin_test::bootRoot(*t);

    /// A service that reads `table` as a device set to `language`.
    std::unique_ptr<LocalizationManager> load(const std::string& language, const std::string& table) {
        root.Resources->Localization = table;
        return std::make_unique<LocalizationManager>(root, language);
    }
};

}  // namespace

TEST_F(LocalizationFixture, LookupsFallFromTheDeviceLanguageToEnglishToTheDefault) {
    struct Case {
        const char* language;
        const char* id;
        const char* column;
        const char* expected;
    } cases[] = {
        {"English", "ok", "Text", "OK"},
        {"English", "only_fr", "Text", "default"},  // English cell empty: the caller's default
        {"English", "ok", "Note", "en-note"},
        {"French", "ok", "Text", "D'accord"},
        {"French", "later", "Text", "Later"},  // French cell empty: English
        {"French", "only_fr", "Text", "Seulement"},
        {"French", "none", "Text", "default"},  // both empty
        {"French", "ok", "Note", "fr-note"},
        {"German", "later", "Text", "Später"},
        {"German", "ok", "Text", "OK"},
        {"german", "later", "Text", "Später"},  // header names match without regard to case
        {"english", "ok", "Text", "OK"},        // "english" reads the English block
        {"Klingon", "ok", "Text", "OK"},        // not in the header: the first block
        {"Klingon", "later", "Text", "Later"},
        {"Key", "ok", "Text", "OK"},              // the identifier title also reads the first block
        {"English", "ok", "text", "default"},     // column names match with regard to case
        {"English", "ok", "Sprite", "default"},   // no such column
        {"English", "spaced", "Text", "Spaced"},  // identifiers are trimmed
        {"French", "spaced", "Text", "Espacé"},
        {"English", "", "Text", "default"},     // blank identifiers are skipped
        {"German", "last", "Text", "Letzter"},  // a last line without a line feed counts
        {"English", "missing", "Text", "default"},
    };
    for (const auto& c : cases) {
        auto m = load(c.language, kTable);
        ASSERT_TRUE(m->isReady()) << c.language;
        EXPECT_EQ(m->Get<std::string>(c.id, "default", c.column), c.expected)
            << c.language << " " << c.id << " " << c.column;
    }
    EXPECT_EQ(countKind(*t, engine::LogKind::Exception), 0);
    EXPECT_EQ(countKind(*t, engine::LogKind::Error), 0);
}

TEST_F(LocalizationFixture, EnglishDevicesShareOneViewAndOthersHaveTwo) {
    auto english = load("English", kTable);
    EXPECT_EQ(english->localizationData_2(), english->defLocalizationData());
    auto french = load("French", kTable);
    EXPECT_NE(french->localizationData_2(), french->defLocalizationData());
    ASSERT_NE(french->defLocalizationData()->find("Text", "later"), nullptr);
    // The blank identifier line's cells went nowhere.
    for (const auto& [column, ids] : french->localizationData_2()->data())
        for (const auto& [id, value] : ids) EXPECT_FALSE(id.empty()) << column;
}

TEST_F(LocalizationFixture, CarriageReturnsStayInTheLastCellOfTheirLine) {
    // Lines ending in CR LF: the column line has a trailing separator, so the column names are
    // clean, but the last cell of every entry carries the carriage return.
    const std::string table =
        "Key;English;;French;\r\n"
        "2;Text;Note;\r\n"
        "hi;Hi;en;Salut;fr\r\n";
    auto m = load("French", table);
    ASSERT_TRUE(m->isReady());
    EXPECT_EQ(m->GetText("hi", "?"), "Salut");
    EXPECT_EQ(m->Get<std::string>("hi", "?", "Note"), "fr\r");
    auto en = load("English", table);
    EXPECT_EQ(en->Get<std::string>("hi", "?", "Note"), "en");
}

TEST_F(LocalizationFixture, AnyMalformedTableFailsTheWholeLoadWithOneExceptionLine) {
    struct Case {
        const char* why;
        const char* language;
        std::string table;
    } cases[] = {
        {"empty text", "English", ""},
        {"one line", "English", "Key;English"},
        {"count not a number", "English", "Key;English\nx;Text\nok;OK"},
        {"count with a fraction", "English", "Key;English\n1.5;Text\nok;OK"},
        {"negative count", "English", "Key;English\n-1;Text\nok;OK"},
        {"fewer names than the count", "English", "Key;English\n2;Text\nok;OK;x"},
        {"entry short for English", "English", "Key;English\n1;Text\nok"},
        {"entry short for the device's block", "French",
         "Key;English;French\n1;Text\nok;OK\nlater;Later;Plus tard"},
        {"same identifier twice in a column", "English", "Key;English\n1;Text\nok;OK\nok;Okay"},
        {"same column name twice", "English", "Key;English;\n2;Text;Text\nok;a;b"},
        // English is not the first block: a French device needs the English cells too.
        {"entry short for the English block only", "French", "Key;French;English\n1;Text\nok;D'accord"},
    };
    for (const auto& c : cases) {
        t->log().clear();
        auto m = load(c.language, c.table);
        EXPECT_FALSE(m->isReady()) << c.why;
        EXPECT_EQ(m->GetText("ok", "fallback"), "fallback") << c.why;
        EXPECT_EQ(m->localizationData_2(), nullptr) << c.why;
        EXPECT_EQ(countKind(*t, engine::LogKind::Exception), 1) << c.why;
        EXPECT_EQ(countKind(*t, engine::LogKind::Error), 0) << c.why;
        EXPECT_TRUE(t->log().contains("LocalizationException: ")) << c.why;
    }
    // Near misses that are no errors: a short line on an English device when only the French block
    // is short, an identifier repeated with an empty cell, a count with blanks around it.
    for (const std::string& table :
         {std::string("Key;English;French\n1;Text\nok;OK"), std::string("Key;English\n1;Text\nok;OK\nok;"),
          std::string("Key;English\n 1 ;Text\nok;OK")}) {
        t->log().clear();
        auto m = load("English", table);
        EXPECT_TRUE(m->isReady()) << table;
        EXPECT_EQ(m->GetText("ok", "?"), "OK") << table;
        EXPECT_EQ(countKind(*t, engine::LogKind::Exception), 0) << table;
    }
}

TEST_F(LocalizationFixture, TheFallbackIsEnglishByNameWhereverItsBlockStands) {
    // French first, English second: an unnamed language reads French, and falls back to English.
    const std::string table =
        "Key;French;;English;\n"
        "2;Text;Note\n"
        "ok;D'accord;;OK;\n"
        "later;;;Later;en-note\n";
    struct Case {
        const char* language;
        const char* id;
        const char* column;
        const char* expected;
    } cases[] = {
        {"Klingon", "ok", "Text", "D'accord"},   {"Klingon", "later", "Text", "Later"},
        {"Klingon", "later", "Note", "en-note"}, {"English", "ok", "Text", "OK"},
        {"French", "later", "Text", "Later"},    {"English", "missing", "Text", "default"},
    };
    for (const auto& c : cases) {
        auto m = load(c.language, table);
        ASSERT_TRUE(m->isReady()) << c.language;
        EXPECT_EQ(m->Get<std::string>(c.id, "default", c.column), c.expected)
            << c.language << " " << c.id << " " << c.column;
    }
}

TEST(Localization, IndexOfCountsOnlyNonEmptyCellsAndIgnoresCase) {
    const std::vector<std::string> header = {"Key", "English", "", "", "French", "", "GERMAN"};
    struct Case {
        const char* lang;
        int expected;
    } cases[] = {{"Key", 0}, {"english", 1}, {"French", 2}, {"german", 3}, {"Dutch", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(LocalizationData::IndexOf(header, c.lang), c.expected) << c.lang;
}

TEST(Localization, FontsAndSpritesComeFromTheResourcesAndMissingOnesFallThrough) {
    testing_support::TempDir dir;
    const fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
    fs::create_directories(assets / "Resources" / "Fonts");
    fs::copy_file(engine::Font::defaultFile(), assets / "Resources" / "Fonts" / "Title.ttf");
    std::ofstream(assets / "Resources" / "localization.csv")
        << "Key;English;;;French;;\n"
           "3;Text;Font;Sprite\n"
           "badge;Badge;Fonts/Title;Sprites/UI/Star_Filled;Insigne;Fonts/Nope;Sprites/UI/Nope\n"
           "plain;Plain;Json/save;;Simple;;\n";
    auto options = testing_support::testOptions(dir.path() / "data");
    options.assetsDir = assets;
    engine::Engine e(options);
    e.config().set("system_language", "French");
    PluginManager& root = plugin_test::bootRoot(e);
    LocalizationManager& m = *root.localization();
    ASSERT_TRUE(m.isReady());
    EXPECT_EQ(m.language(), "French");
    EXPECT_EQ(m.GetText("badge", "?"), "Insigne");

    auto sprite = m.GetSprite("badge", nullptr);  // French sprite missing: the English one
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "Star_Filled");
    auto font = m.GetFont("badge", nullptr);  // French font missing: the English one
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "Title");
    auto fallback = engine::Font::defaultFont();
    EXPECT_EQ(m.GetFont("plain", fallback), fallback) << "a path naming no font is no value";
    EXPECT_EQ(m.GetSprite("plain", nullptr), nullptr);
    EXPECT_EQ(m.Get<std::string>("badge", "?", "Font"), "?") << "a font is not a text";

    EXPECT_TRUE(e.log().contains("Localization: font not found: Fonts/Nope"));
    EXPECT_TRUE(e.log().contains("Localization: sprite not found: Sprites/UI/Nope"));
    EXPECT_TRUE(e.log().contains("Localization: font not found: Json/save"));
    EXPECT_EQ(tableLines(e), 0) << "missing resources are warnings";
}

TEST(Localization, AMissingTableLeavesTheServiceUnreadyWithoutALine) {
    testing_support::TempDir dir;
    auto options = testing_support::testOptions(dir.path() / "data");
    options.assetsDir = testing_support::assetsWithOwnLevelFile(dir.path());
    engine::Engine e(options);
    PluginManager& root = plugin_test::bootRoot(e);
    EXPECT_FALSE(root.Resources->Localization.has_value());
    LocalizationManager& m = *root.localization();
    EXPECT_FALSE(m.isReady());
    EXPECT_EQ(m.GetText("ok", "OK"), "OK");
    EXPECT_EQ(m.GetSprite("ok", nullptr), nullptr);
    EXPECT_EQ(tableLines(e), 0);
}

TEST(Localization, ARootWithoutResourcesLogsOneExceptionLine) {
    testing_support::TestEngine t;
    t->config().set("development_build", "on");
    t->scenes().add("Bare", 0,
                    [](engine::Engine& e) { e.createObject("PluginManager").addComponent<PluginManager>(); });
    ASSERT_TRUE(t->loadSceneNow("Bare"));
    ASSERT_NE(PluginManager::Instance(), nullptr);
    EXPECT_FALSE(PluginManager::Instance()->localization()->isReady());
    EXPECT_EQ(countKind(*t, engine::LogKind::Exception), 1);
}

TEST(Localization, TheShippedTableNamesTheDialogTextsInFiveLanguagesAtLeast) {
    const char* ids[] = {"ok", "later", "feedback", "enjoy", "tap_text"};
    for (const char* language : {"English", "French", "German", "Spanish", "Portuguese"}) {
        testing_support::TestEngine t;
        t->config().set("system_language", language);
        PluginManager& root = plugin_test::bootRoot(*t);
        LocalizationManager& m = *root.localization();
        ASSERT_TRUE(m.isReady()) << language;
        EXPECT_EQ(m.language(), language);
        for (const char* id : ids) {
            // Each identifier has a text of the language's own block, not an English fallback.
            const auto* value = m.localizationData_2()->find("Text", id);
            ASSERT_NE(value, nullptr) << language << " " << id;
            EXPECT_FALSE(std::get<std::string>(*value).empty());
        }
    }
    testing_support::TestEngine t;
    t->config().set("system_language", "Spanish");
    EXPECT_EQ(plugin_test::bootRoot(*t).localization()->GetText("later", "?"), "Más tarde");
}

TEST_F(LocalizationFixture, EnglishTextsTranslateThroughTheirIdentifiersAndOthersStayUnknown) {
    const std::string table =
        "Key;English;French;Japanese\n"
        "1;Text\n"
        "later;Later;Plus tard;あとで\n"
        "offer;Watch a video to\\nearn stars!;Regardez une vidéo\\npour des étoiles "
        "!;動画を見て\\n星をゲット！\n"
        "only_en;Only English;;\n"
        "empty;;Vide;空\n";
    struct Case {
        const char* language;
        const char* english;
        const char* expected;  // nullptr: no translation
    } cases[] = {
        {"French", "Later", "Plus tard"},
        {"Japanese", "Later", "あとで"},
        {"English", "Later", "Later"},
        {"Japanese", "Watch a video to\nearn stars!",
         "動画を見て\n星をゲット！"},                           // a cell's \n is a line feed
        {"French", "Watch a video to\\nearn stars!", nullptr},  // the written form is not the text
        {"Japanese", "Only English", "Only English"},           // the language's cell empty: English
        {"French", "Plus tard", nullptr},                       // only English texts are looked up
        {"French", "Level 3", nullptr},
        {"French", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.english);
        auto m = load(c.language, table);
        ASSERT_TRUE(m->isReady());
        auto got = m->Translate(c.english);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << *got;
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
    EXPECT_EQ(LocalizationManager::Languages(table),
              (std::vector<std::string>{"English", "French", "Japanese"}));
    EXPECT_TRUE(LocalizationManager::Languages("").empty());
}
