// Stored settings: kinds and defaults, saves that survive a restart, atomic writes, and a damaged
// file kept aside with a log line while the game starts with an empty store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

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
    p.flush();  // on the disk: another store of the same file reads it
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
    e.prefs().flush();  // the engine's writer thread has replaced the file
    EXPECT_TRUE(e.prefs().onDisk());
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

TEST(Prefs, OnlyAChangeMakesASaveWrite) {
    struct Case {
        const char* what;
        std::function<void(Prefs&)> change;
        bool writes;
    };
    const Case cases[] = {
        {"nothing", [](Prefs&) {}, false},
        {"the same integer", [](Prefs& p) { p.setInt("Coins", 8); }, false},
        {"the same float", [](Prefs& p) { p.setFloat("Volume", 0.25f); }, false},
        {"the same text", [](Prefs& p) { p.setString("Name", "Ann"); }, false},
        {"a missing key deleted", [](Prefs& p) { p.deleteKey("Nothing"); }, false},
        {"a refused value", [](Prefs& p) { p.setFloat("Volume", INFINITY); }, false},
        {"another integer", [](Prefs& p) { p.setInt("Coins", 9); }, true},
        {"the same number as another kind", [](Prefs& p) { p.setFloat("Coins", 8); }, true},
        {"a new key", [](Prefs& p) { p.setInt("LastLevel", 1); }, true},
        {"a key deleted", [](Prefs& p) { p.deleteKey("Name"); }, true},
        {"everything deleted", [](Prefs& p) { p.deleteAll(); }, true},
        {"changed and changed back", [](Prefs& p) { p.setInt("Coins", 9), p.setInt("Coins", 8); }, true},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        {
            Engine e(testing_support::testOptions(dir.path()));
            e.prefs().setInt("Coins", 8);
            e.prefs().setFloat("Volume", 0.25f);
            e.prefs().setString("Name", "Ann");
            ASSERT_TRUE(e.prefs().save());
        }
        const auto stamp = fs::last_write_time(dir.path() / "prefs.json");
        std::string before;
        ASSERT_TRUE(readFile(dir.path() / "prefs.json", before));
        Engine e(testing_support::testOptions(dir.path()));
        c.change(e.prefs());
        EXPECT_EQ(e.prefs().unsaved(), c.writes) << c.what;
        ASSERT_TRUE(e.prefs().save()) << c.what;
        ASSERT_TRUE(e.prefs().save()) << c.what;
        EXPECT_EQ(e.prefs().saveCount(), 2) << c.what;
        EXPECT_EQ(e.prefs().writeCount(), c.writes ? 1 : 0) << c.what;
        if (!c.writes) {
            EXPECT_EQ(fs::last_write_time(dir.path() / "prefs.json"), stamp) << c.what;
        }
        // What the file holds is what the store holds, once the writer has written it.
        e.prefs().flush();
        Engine again(testing_support::testOptions(dir.path()));
        EXPECT_EQ(again.prefs().values(), e.prefs().values()) << c.what;
    }
    // A first run that changes nothing writes no file at all.
    testing_support::TempDir empty;
    Engine e(testing_support::testOptions(empty.path()));
    ASSERT_TRUE(e.prefs().save());
    EXPECT_FALSE(fs::exists(empty.path() / "prefs.json"));
}

TEST(Prefs, ValuesTheFileCannotHoldAreRefusedAndTheStoreSurvives) {
    testing_support::TempDir dir;
    const std::string fffd = "\xEF\xBF\xBD";
    {
        Engine e(testing_support::testOptions(dir.path()));
        Prefs& p = e.prefs();
        p.setInt("Coins", 5);
        p.setFloat("Volume", 0.5f);
        p.setFloat("Volume", NAN);
        p.setFloat("Volume", -INFINITY);
        p.setString("Big", std::string(Prefs::kMaxValueBytes + 1, 'x'));
        p.setString("Name", "caf\xC3\x28 \xFF");
        EXPECT_FLOAT_EQ(p.getFloat("Volume"), 0.5f) << "a refused value leaves the old one";
        EXPECT_FALSE(p.hasKey("Big"));
        EXPECT_EQ(p.getString("Name"), "caf" + fffd + "( " + fffd);
        EXPECT_TRUE(
            e.log().contains("Stored setting \"Volume\" was not changed: nan is not a finite number"));
        EXPECT_TRUE(
            e.log().contains("Stored setting \"Big\" was not changed: its text of 1048577 bytes is longer "
                             "than the limit of 1048576 bytes"));
        p.setString("Max", std::string(Prefs::kMaxValueBytes, 'y'));
        ASSERT_TRUE(p.save());
    }
    Engine e(testing_support::testOptions(dir.path()));
    EXPECT_FALSE(e.log().contains("Stored settings file")) << "the file is whole";
    EXPECT_EQ(e.prefs().getInt("Coins"), 5);
    EXPECT_FLOAT_EQ(e.prefs().getFloat("Volume"), 0.5f);
    EXPECT_EQ(e.prefs().getString("Name"), "caf" + fffd + "( " + fffd) << "the same text as in the run";
    EXPECT_EQ(e.prefs().getString("Max").size(), Prefs::kMaxValueBytes);
}

TEST(Prefs, NumbersOfTheFileOutsideTheReadersRangeGiveTheDefault) {
    testing_support::TempDir dir;
    {
        std::ofstream(dir.path() / "prefs.json")
            << R"({"Big":1e300,"Huge":4294967297,"Over":18446744073709551615,"Ok":-7})";
    }
    Engine e(testing_support::testOptions(dir.path()));
    EXPECT_EQ(e.prefs().getFloat("Big", -1), -1);
    EXPECT_EQ(e.prefs().getInt("Huge", -1), -1);
    EXPECT_EQ(e.prefs().getInt("Over", -1), -1);
    EXPECT_EQ(e.prefs().getInt("Ok", 0), -7);
    EXPECT_EQ(e.prefs().values().size(), 4u) << "nothing of the file is lost";
}

TEST(Prefs, HostileFilesAreKeptAsideWithoutBuildingThem) {
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    };
    const Case cases[] = {
        {"nested 100000 deep", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "is not a valid settings file (it is nested deeper than 16 levels (at byte 21"},
        {"too large", "{\"a\":\"" + std::string(Prefs::kMaxFileBytes, 'x') + "\"}",
         "is 67108872 bytes, more than the limit of 67108864 bytes"},
        {"cut short", R"({"Coins": 5, "LastLe)",
         "is not a valid settings file (it is not valid JSON at byte 21"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        { std::ofstream(dir.path() / "prefs.json", std::ios::binary) << c.content; }
        Engine e(testing_support::testOptions(dir.path()));
        EXPECT_TRUE(e.prefs().values().empty()) << c.name;
        EXPECT_TRUE(e.log().contains(c.says)) << c.name << ": " << e.log().lines().back().text.substr(0, 300);
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.json")) << c.name << ": kept aside";
    }
}

TEST(Prefs, ManyKeysSaveAndLoadBack) {
    testing_support::TempDir dir;
    std::map<std::string, Prefs::Value, std::less<>> expected;
    {
        Engine e(testing_support::testOptions(dir.path()));
        for (int i = 0; i < 20000; ++i) {
            e.prefs().setInt("K" + std::to_string(i * 7919 % 20000), i);
            expected["K" + std::to_string(i * 7919 % 20000)] = std::int64_t{i};
        }
        ASSERT_TRUE(e.prefs().save());
    }
    Engine e(testing_support::testOptions(dir.path()));
    EXPECT_EQ(e.prefs().values(), expected);
}

namespace {

// A process that is not running any more: a child that exited and was reaped.
pid_t deadProcess() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST(Prefs, StaleTemporariesOfInterruptedSavesAreRemovedAtStart) {
    testing_support::TempDir dir;
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(::getpid());
    auto make = [&](const std::string& name) {
        std::ofstream(dir.path() / name) << "{\"Coins\":";
        return dir.path() / name;
    };
    make("prefs.json.tmp-" + dead + "-123");
    make("prefs.json.tmp-" + dead + "-4000000000");
    fs::path oldOfLiving = make("prefs.json.tmp-" + alive + "-9");
    fs::last_write_time(oldOfLiving, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::vector<std::string> kept = {
        "prefs.json.tmp-" + alive + "-7",  // a save under way in a running process
        "prefs.json.tmp-" + dead,          // not our pattern
        "prefs.json.tmp-" + dead + "-12x", "prefs.json.tmp-x-1", "prefs.json.corrupt-1700000000000",
    };
    for (auto& name : kept) make(name);
    make("other.json.tmp-" + dead + "-1");  // another file's: the start-up sweep of the folder takes it too
    fs::create_directory(dir.path() / ("prefs.json.tmp-" + dead + "-5"));
    fs::create_symlink(dir.path() / ("other.json.tmp-" + dead + "-1"),
                       dir.path() / ("prefs.json.tmp-" + dead + "-6"));
    { std::ofstream(dir.path() / "prefs.json") << R"({"Coins":3})"; }

    Engine e(testing_support::testOptions(dir.path()));
    EXPECT_EQ(e.prefs().getInt("Coins"), 3);
    EXPECT_TRUE(e.log().contains("Removed 4 temporary files left below"));
    std::vector<std::string> names;
    for (auto& f : filesIn(dir.path())) names.push_back(f.string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = kept;
    for (const char* n : {"prefs.json", "tessaro.log"}) want.push_back(n);
    want.push_back("prefs.json.tmp-" + dead + "-5");
    want.push_back("prefs.json.tmp-" + dead + "-6");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
}

TEST(Prefs, KilledSavesLoseNothing) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    std::mt19937 random(8);
    for (int kill = 0; kill < 40; ++kill) {
        pid_t child = ::fork();
        if (child == 0) {
            // Saves until killed, each save a consistent pair of values.
            Log log;
            log.setEcho(false);
            Prefs p(log, file);
            p.load();
            for (int i = p.getInt("Coins") + 1;; ++i) {
                p.setInt("Coins", i);
                p.setString("Mirror", std::to_string(i) + std::string(4000, '.'));
                p.save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 4000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        Log log;
        log.setEcho(false);
        Prefs p(log, file);
        p.load();
        ASSERT_FALSE(log.contains("Stored settings file")) << "kill " << kill;
        if (!p.hasKey("Coins")) continue;  // killed before its first save
        EXPECT_EQ(p.getString("Mirror"), std::to_string(p.getInt("Coins")) + std::string(4000, '.'));
        for (auto& f : filesIn(dir.path())) EXPECT_EQ(f.string().find(".tmp-"), std::string::npos) << f;
    }
}
