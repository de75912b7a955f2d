// The console's figures over a small known store: the level funnel, medians, stars, the solver's
// columns, days and ads.
#include <gtest/gtest.h>

#include "Console.h"
#include "Databases.h"
#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

namespace {

using studio::EventRow;

// A fresh SQLite store in its own folder, with a counter for event ids. `dir` is declared before
// `store`, so the store is destroyed first and is closed while the folder object still exists.
struct Fixture {
    testing_support::TempDir dir;
    std::unique_ptr<studio::EventStore> store;
    int next = 0;

    Fixture() {
        std::string why;
        store = studio_tests::freshStore("sqlite", dir.path(), &why);
        // An ASSERT macro returns from its function with a value, which a constructor may not do.
        // A failure is therefore recorded here and the test body still runs.
        EXPECT_TRUE(store) << why;
    }
    // Stores one event as a batch of its own. The optional arguments follow the order level,
    // shots, stars, ad kind, ad outcome, so a call passes {} for the ones it has to step over.
    void add(const std::string& day, const std::string& player, const std::string& session,
             const std::string& name, std::optional<std::int64_t> level,
             std::optional<std::int64_t> shots = {}, std::optional<std::int64_t> stars = {},
             std::optional<std::string> adKind = {}, std::optional<std::string> adOutcome = {}) {
        // The row is filled by position, so this list must follow the field order of EventRow. The
        // ids run e1, e2 and so on: the store keeps an id once, and a repeated one would silently
        // lower the counts the tests expect.
        EventRow e{"e" + std::to_string(++next),
                   day + "T10:00:00Z",
                   day,
                   session,
                   player,
                   "event",
                   name,
                   level,
                   shots,
                   stars,
                   adKind,
                   adOutcome,
                   "{}"};
        ASSERT_TRUE(store->addEvents({e}, "r").ok);
    }
};

TEST(ConsoleFiguresTest, TheLevelFunnel) {
    Fixture f;
    // Level 3: four starts, three completions in 1, 2 and 4 shots (median 2), one skip, one
    // rewarded ad. Level 4: two completions in 1 and 2 shots (median 1.5). Level 61 is beyond the
    // game and not counted.
    for (int i = 0; i < 4; ++i) f.add("2027-01-01", "p", "s", "Level Started", 3);
    // The three numbers are level, shots and stars. The stars 3, 2 and 1 over these completions
    // give one completion for each star count.
    f.add("2027-01-01", "p", "s", "Level Completed", 3, 1, 3);
    f.add("2027-01-01", "p", "s", "Level Completed", 3, 2, 2);
    f.add("2027-01-01", "p", "s", "Level Completed", 3, 4, 1);
    f.add("2027-01-01", "p", "s", "Level Skipped", 3);
    f.add("2027-01-01", "p", "s", "AD used on level", 3);
    f.add("2027-01-01", "p", "s", "Level Started", 4);
    f.add("2027-01-01", "p", "s", "Level Completed", 4, 1, 3);
    f.add("2027-01-01", "p", "s", "Level Completed", 4, 2, 2);
    f.add("2027-01-01", "p", "s", "Level Started", 61);
    const auto solutions = f.dir.path() / "solutions.json";
    // The entries cover the shapes the console has to handle: level 3 has both figures, level 4
    // has neither key, level 5 has a window that is an object, and level 6 has no entry at all.
    engine::writeFileAtomically(solutions,
                                R"({"Level3": {"shots": [], "forgiveness": 0.4, "timingWindow": 12},
        "Level4": {"shots": []}, "Level5": {"forgiveness": 1.0, "timingWindow": {"from": 3, "to": 9}}})");
    studio::Console console(*f.store, "t", solutions);
    std::string error;
    const auto levels = console.levels(&error);
    ASSERT_TRUE(levels.is_array()) << error;
    ASSERT_EQ(levels.size(), 60u);
    // Levels without a single event are listed too, so the list has a fixed length and index i
    // holds level i + 1. That is why level 3 is read from index 2 below.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(levels[static_cast<std::size_t>(i)]["level"], i + 1);
    const auto& l3 = levels[2];
    EXPECT_EQ(l3["started"], 4);
    EXPECT_EQ(l3["completed"], 3);
    // Three completions over four starts: 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ(l3["completionRate"].get<double>(), 0.75);
    EXPECT_EQ(l3["medianShots"], 2);
    EXPECT_EQ(l3["stars"], nlohmann::ordered_json::parse("[1, 1, 1]"));
    EXPECT_EQ(l3["skips"], 1);
    EXPECT_EQ(l3["rewarded"], 1);
    EXPECT_DOUBLE_EQ(l3["forgiveness"].get<double>(), 0.4);
    EXPECT_EQ(l3["timingWindow"], 12);
    const auto& l4 = levels[3];
    // With an even number of completions the median is the mean of the middle two: (1 + 2) / 2 =
    // 1.5. It must therefore be read as a double.
    EXPECT_DOUBLE_EQ(l4["medianShots"].get<double>(), 1.5);
    // Two completions over one start give 2.0. The rate is a plain quotient and is not capped at
    // 1.
    EXPECT_DOUBLE_EQ(l4["completionRate"].get<double>(), 2.0);
    EXPECT_TRUE(l4["forgiveness"].is_null()) << "a level without the key";
    EXPECT_TRUE(l4["timingWindow"].is_null());
    const auto& l5 = levels[4];
    EXPECT_TRUE(l5["completionRate"].is_null()) << "never started: no rate, not zero";
    // Level 5 has no completions, so there is no median to report, and null keeps that apart from
    // a real figure.
    EXPECT_TRUE(l5["medianShots"].is_null());
    EXPECT_EQ(l5["timingWindow"]["to"], 9) << "a window of another shape is passed on as it is";
    EXPECT_TRUE(levels[5]["forgiveness"].is_null()) << "a level the file does not name";
}

TEST(ConsoleFiguresTest, DaysAndAds) {
    Fixture f;
    f.add("2027-01-02", "p1", "s1", "Level Started", 1);
    f.add("2027-01-02", "p1", "s2", "Level Completed", 1, 1, 3);
    f.add("2027-01-02", "p2", "s3", "Level Started", 2);
    // This event is older than the ones stored before it, so the expected order of days cannot
    // come from the order of insertion. It has no level, and counts as an event, a session and a
    // player but not as a start.
    f.add("2027-01-01", "p1", "s0", "App Opened", {});
    f.add("2027-01-02", "p2", "s3", "Ad Outcome", {}, {}, {}, std::string("rewarded"),
          std::string("completed"));
    f.add("2027-01-02", "p2", "s3", "Ad Outcome", {}, {}, {}, std::string("rewarded"),
          std::string("skipped"));
    f.add("2027-01-02", "p2", "s3", "Ad Outcome", {}, {}, {}, std::string("rewarded"),
          std::string("completed"));
    f.add("2027-01-02", "p2", "s3", "Ad Outcome", {}, {}, {}, std::string("interstitial"),
          std::string("closed"));
    // The solutions path names no file. The figures for days and ads are expected in full without
    // it.
    studio::Console console(*f.store, "t", "/nonexistent");
    std::string error;
    const auto days = console.days(&error);
    ASSERT_EQ(days.size(), 2u) << error;
    // Comparing the dumped text also fixes the order of the keys, and shows that a day without
    // starts or completions reports 0 instead of leaving the key out.
    EXPECT_EQ(days[0].dump(),
              R"({"day":"2027-01-01","sessions":1,"players":1,"started":0,"completed":0,"events":1})");
    // Two starts, one completion and four ad outcomes make 7 events. Session s3 occurs five times
    // but counts once, so s1, s2 and s3 give 3 sessions for the 2 players.
    EXPECT_EQ(days[1].dump(),
              R"({"day":"2027-01-02","sessions":3,"players":2,"started":2,"completed":1,"events":7})");
    const auto ads = console.ads(&error);
    // The kinds come in alphabetical order, although the interstitial was stored last. The three
    // rewarded outcomes split into 2 completed and 1 skipped, which add up to the total of 3.
    EXPECT_EQ(ads.dump(), R"([{"kind":"interstitial","total":1,"outcomes":{"closed":1}},)"
                          R"({"kind":"rewarded","total":3,"outcomes":{"completed":2,"skipped":1}}])")
        << error;
}

}  // namespace
