// Stored settings: kinds and defaults, saves that survive a restart, atomic writes, and a damaged
// file kept aside with a log line while the game starts with an empty store.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
}
}  // namespace

TEST(Prefs, KindsDefaultsAndRestart) {
    testing_support::TempDir dir;
    {
        Engine e(testing_support::testOptions(dir.path()));
        Prefs& p = e.prefs();
        EXPECT_FALSE(p.hasKey("Coins"));
        EXPECT_EQ(p.getInt("Coins"), 0);
        EXPECT_EQ(p.getInt("Coins", 5), 5);
        EXPECT_EQ(p.getString("Selected_Striker"), "");
        EXPECT_EQ(p.getString("Purchased_Striker", "Striker1_Free"), "Striker1_Free");
        p.setInt("Coins", 8);
        p.setFloat("Volume", 0.25f);
        p.setString("Level7", R"({"levelNo":7,"stars":2,"TotalCoins":0})");
        p.setString("Unicode", "Ünïcødé ✓");
        // A read of another kind gives the default, as the usual engine stores do.
        EXPECT_EQ(p.getString("Coins", "x"), "x");
        EXPECT_EQ(p.getFloat("Coins", -1), -1);
        EXPECT_EQ(p.getInt("Volume", -1), -1);
        ASSERT_TRUE(p.save());
    }
    Engine e(testing_support::testOptions(dir.path()));
    Prefs& p = e.prefs();
    EXPECT_EQ(p.getInt("Coins"), 8);
    EXPECT_FLOAT_EQ(p.getFloat("Volume"), 0.25f);
    EXPECT_EQ(p.getString("Level7"), R"({"levelNo":7,"stars":2,"TotalCoins":0})");
    EXPECT_EQ(p.getString("Unicode"), "Ünïcødé ✓");
    p.deleteKey("Coins");
    EXPECT_FALSE(p.hasKey("Coins"));
    p.setFloat("Whole", 3.0f);
    ASSERT_TRUE(p.save());
    Engine again(testing_support::testOptions(dir.path()));
    EXPECT_FALSE(again.prefs().hasKey("Coins"));
    EXPECT_FLOAT_EQ(again.prefs().getFloat("Whole"), 3.0f) << "a whole float stays a float";
    EXPECT_EQ(again.prefs().getInt("Whole", -1), -1);
}

TEST(Prefs, DamagedFileIsKeptAsideAndLogged) {
    struct Case {
        const char* name;
        std::string content;
    };
    for (const Case& c : {Case{"truncated", R"({"Coins": 5, "LastLe)"}, Case{"not an object", "[1,2,3]"},
                          Case{"binary", std::string("\x00\xff\xfe garbage", 11)},
                          Case{"nested value", R"({"Coins": {"a": 1}})"}}) {
        testing_support::TempDir dir;
        fs::path file = dir.path() / "prefs.json";
        {
            std::ofstream out(file, std::ios::binary);
            out << c.content;
        }
        Engine e(testing_support::testOptions(dir.path()));
        EXPECT_TRUE(e.prefs().values().empty()) << c.name;
        EXPECT_TRUE(e.log().contains("Stored settings file")) << c.name;
        // The damaged file is kept byte for byte under a new name.
        fs::path aside;
        for (auto& f : filesIn(dir.path()))
            if (f.string().find("prefs.json.corrupt-") == 0) aside = dir.path() / f;
        ASSERT_FALSE(aside.empty()) << c.name;
        std::string kept;
        ASSERT_TRUE(readFile(aside, kept));
        EXPECT_EQ(kept, c.content) << c.name;
        // The game goes on and its next save does not touch the kept file.
        e.prefs().setInt("Coins", 1);
        ASSERT_TRUE(e.prefs().save());
        ASSERT_TRUE(readFile(aside, kept));
        EXPECT_EQ(kept, c.content) << c.name;
    }
}

TEST(Prefs, SaveIsAtomicAndLeavesNoTemporaryFiles) {
    testing_support::TempDir dir;
    Engine e(testing_support::testOptions(dir.path()));
    for (int i = 0; i < 200; ++i) e.prefs().setString("Key" + std::to_string(i), std::string(100, 'x'));
    ASSERT_TRUE(e.prefs().save());
    for (auto& f : filesIn(dir.path())) EXPECT_EQ(f.string().find(".tmp-"), std::string::npos) << f;

    // A save that cannot happen (the folder is gone and a file stands in its way) reports failure
    // and keeps the old content intact.
    std::string before;
    ASSERT_TRUE(readFile(dir.path() / "prefs.json", before));
    fs::path blocked = dir.path() / "blocked";
    { std::ofstream(blocked) << "file"; }
    std::string error;
    EXPECT_FALSE(writeFileAtomically(blocked / "prefs.json", "{}", &error));
    EXPECT_FALSE(error.empty());
    std::string after;
    ASSERT_TRUE(readFile(dir.path() / "prefs.json", after));
    EXPECT_EQ(before, after);
}
