// Platform facts: the app's own facts from the build, device facts against the system's own
// records, the language from the locale, and the device identifier kept in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
bool isHexId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
}  // namespace

TEST(Platform, AppFactsComeFromTheBuild) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    EXPECT_EQ(p.productName(), "Tessaro");
    EXPECT_EQ(p.packageIdentifier(), "com.tobrel.tessaro");
    // The version is the project's, as CMakeLists.txt declares it.
    std::string cmake;
    ASSERT_TRUE(readFile(fs::path(TESSARO_SOURCE_DIR) / "CMakeLists.txt", cmake));
    const std::string declared = "project(tessaro VERSION ";
    const auto at = cmake.find(declared);
    ASSERT_NE(at, std::string::npos);
    const auto from = at + declared.size();
    EXPECT_EQ(p.version(), cmake.substr(from, cmake.find_first_of(" )", from) - from));
    // Every build but the release preset is a development build.
    EXPECT_EQ(p.isDevelopmentBuild(), std::string(TESSARO_BUILD_TYPE) != "Release") << TESSARO_BUILD_TYPE;
}

TEST(Platform, DevelopmentBuildSettingOverridesTheBuild) {
    const bool built = std::string(TESSARO_BUILD_TYPE) != "Release";
    struct Case {
        const char* setting;
        bool expected;
        bool warns;
    } cases[] = {
        {"on", true, false}, {"off", false, false}, {"auto", built, false}, {"sometimes", built, true}};
    for (const auto& c : cases) {
        testing_support::TestEngine t;
        t->config().set("development_build", c.setting);
        Platform& p = t->require<Platform>();
        EXPECT_EQ(p.isDevelopmentBuild(), c.expected) << c.setting;
        EXPECT_EQ(t->log().contains("Setting development_build must be auto, on or off"), c.warns)
            << c.setting;
        // Read on every call: a run can switch it after the module exists.
        t->config().set("development_build", c.expected ? "off" : "on");
        EXPECT_EQ(p.isDevelopmentBuild(), !c.expected) << c.setting;
    }
    EXPECT_EQ(Platform::builtAsDevelopmentBuild(), built);
}

TEST(Platform, DeviceFactsMatchTheSystemsRecords) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    // /proc/meminfo gives the same memory in kB.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kb = 0;
    meminfo >> key >> kb;
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_NEAR(p.systemMemoryMB(), kb / 1024.0, kb / 1024.0 * 0.02 + 1);
    EXPECT_TRUE(p.operatingSystem().starts_with("Linux ")) << p.operatingSystem();
    EXPECT_FALSE(p.processorType().empty());
    EXPECT_GE(p.processorCount(), 1);
    EXPECT_FALSE(p.deviceModel().empty());
    EXPECT_EQ(p.graphicsDeviceName(), "SDL software renderer") << "headless";
    p.setGraphicsDevice("opengl", 2048);
    EXPECT_EQ(p.graphicsDeviceName(), "opengl");
    EXPECT_EQ(p.graphicsMemoryMB(), 2048);

    // The logical portrait screen, and the names callers send on.
    EXPECT_EQ(p.screenWidth(), 1080);
    EXPECT_EQ(p.screenHeight(), 1920);
    EXPECT_STREQ(orientationName(p.orientation()), "Portrait");
    p.setScreenSize(1920, 1080);
    EXPECT_STREQ(orientationName(p.orientation()), "LandscapeLeft");
    EXPECT_STREQ(deviceTypeName(DeviceType::Handheld), "Handheld");
    EXPECT_TRUE(p.deviceType() == DeviceType::Desktop || p.deviceType() == DeviceType::Handheld);
}

TEST(Platform, LanguageFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    for (const Case& c :
         {Case{"en_US.UTF-8", "English"}, Case{"fr_FR.UTF-8", "French"}, Case{"de", "German"},
          Case{"pt_BR@latin", "Portuguese"}, Case{"nb_NO.UTF-8", "Norwegian"},
          Case{"sr_RS@latin", "SerboCroatian"}, Case{"iw_IL", "Hebrew"}, Case{"ES_es", "Spanish"},
          Case{"zh_CN.UTF-8", "ChineseSimplified"}, Case{"zh_TW.Big5", "ChineseTraditional"},
          Case{"zh-Hant-HK", "ChineseTraditional"}, Case{"zh", "Chinese"}, Case{"C", "English"},
          Case{"C.UTF-8", "English"}, Case{"POSIX", "English"}, Case{"xx_YY", "Unknown"}, Case{"", "Unknown"},
          Case{"en", "English"}, Case{"ja_JP.eucJP", "Japanese"}})
        EXPECT_STREQ(languageName(languageFromLocale(c.locale)), c.language) << c.locale;
}

TEST(Platform, LanguageSettingOverridesTheLocale) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    t->config().set("system_language", "French");
    EXPECT_EQ(p.systemLanguage(), SystemLanguage::French);
    t->config().set("system_language", "Klingon");
    const SystemLanguage fromLocale = p.systemLanguage();
    EXPECT_TRUE(t->log().contains("system_language names no language"));
    t->config().set("system_language", "");
    EXPECT_EQ(p.systemLanguage(), fromLocale);
}

TEST(Platform, DeviceIdentifierIsKeptInTheDataFolder) {
    testing_support::TempDir data, otherData;
    std::string first;
    {
        Engine e(testing_support::testOptions(data.path()));
        first = e.require<Platform>().deviceUniqueIdentifier();
    }
    EXPECT_TRUE(isHexId(first)) << first;
    {
        Engine e(testing_support::testOptions(data.path()));
        EXPECT_EQ(e.require<Platform>().deviceUniqueIdentifier(), first) << "the same on every run";
    }
    {
        Engine e(testing_support::testOptions(otherData.path()));
        EXPECT_NE(e.require<Platform>().deviceUniqueIdentifier(), first) << "another installation";
    }
    // A damaged file is replaced by a fresh identifier, which then stays.
    ASSERT_TRUE(writeFileAtomically(data.path() / "device_id", "not an id"));
    std::string replaced;
    {
        Engine e(testing_support::testOptions(data.path()));
        replaced = e.require<Platform>().deviceUniqueIdentifier();
        EXPECT_TRUE(e.log().contains("device identifier"));
    }
    EXPECT_TRUE(isHexId(replaced)) << replaced;
    Engine e(testing_support::testOptions(data.path()));
    EXPECT_EQ(e.require<Platform>().deviceUniqueIdentifier(), replaced);
}
