// Plays on the real game through the solver's pool of worker processes, on the automation rooms
// of tests/e2e/levels: what a play reports must be what the game did.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestEngine.h"
#include "tools/levels/TrialPool.h"

namespace fs = std::filesystem;
using namespace tessaro::levels;

namespace {

Drag drag(float fx, float fy, float tx, float ty, int frames) {
    return Drag{{fx, fy}, {tx, ty}, frames};
}

}  // namespace

TEST(TrialPool, ReportsWhatEachPlayDid) {
    testing_support::TempDir dir;
    fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
    fs::copy_file(fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/levels/rooms.json",
                  assets / "Resources/Json/save.json");

    const Drag up = drag(540, 900, 540, 772, 6);  // a drag down: the push sends the striker up
    struct Case {
        const char* what;
        Play play;
        Outcome outcome;
        int shotsPlayed;
    } cases[] = {
        {"straight at the coin", {1, {up}}, Outcome::CoinPotted, 1},
        {"away from the coin", {1, {drag(540, 900, 700, 900, 6)}}, Outcome::None, 1},
        {"the striker into the pocket", {12, {up}}, Outcome::StrikerPotted, 1},
        // The second shot comes after the first turn has ended, or its press would be refused.
        {"a nudge, then the shot", {13, {drag(540, 900, 540, 915, 2), up}}, Outcome::CoinPotted, 2},
        {"a pot ends the list", {1, {up, up}}, Outcome::CoinPotted, 1},
        {"a level the file lacks", {14, {up}}, Outcome::Failed, 0},
    };
    std::vector<Play> plays;
    for (auto& c : cases) plays.push_back(c.play);
    // On the fast board where it can play (one shot), and every play through the full game.
    for (bool fullGame : {false, true}) {
        SCOPED_TRACE(fullGame ? "full game" : "fast board");
        TrialPool pool(2, assets);
        auto results = pool.run(plays, fullGame);
        ASSERT_EQ(results.size(), plays.size());
        for (size_t i = 0; i < plays.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(results[i].outcome, cases[i].outcome);
            EXPECT_EQ(results[i].shotsPlayed, cases[i].shotsPlayed);
        }
        // The coin of the missed shot stays where the room put it, 3 units below the pocket; the
        // camera of the rooms (size 7.5) shows 1920 / 15 pixels per unit.
        EXPECT_NEAR(results[1].coinToPocket, 3.0f, 0.01f);
        EXPECT_NEAR(results[1].pixelsPerUnit, 128.0f, 0.01f);
        EXPECT_EQ(pool.shotsPlayed(), 1 + 1 + 1 + 2 + 1);
    }
}

// Batches on one level share the board the pool copied for it; a batch on another level and a
// return to the first get each its own board, never the last one's.
TEST(TrialPool, BatchesOnOneLevelShareItsBoard) {
    testing_support::TempDir dir;
    fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
    fs::copy_file(fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/levels/rooms.json",
                  assets / "Resources/Json/save.json");
    const Drag up = drag(540, 900, 540, 772, 6), away = drag(540, 900, 700, 900, 6);
    TrialPool pool(2, assets);
    struct Batch {
        int level;
        Outcome up, away;
    } batches[] = {{1, Outcome::CoinPotted, Outcome::None},
                   {1, Outcome::CoinPotted, Outcome::None},
                   {12, Outcome::StrikerPotted, Outcome::None},
                   {1, Outcome::CoinPotted, Outcome::None}};
    for (const Batch& b : batches) {
        SCOPED_TRACE("level " + std::to_string(b.level));
        auto results = pool.run({{b.level, {up}}, {b.level, {away}}, {b.level, {up}}});
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0].outcome, b.up);
        EXPECT_EQ(results[1].outcome, b.away);
        EXPECT_EQ(results[2].outcome, b.up);
    }
}
