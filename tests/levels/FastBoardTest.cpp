// The solver's fast board against the full game: on every shipped level, a sample of drags around
// its stored solution and across the board is played on both, and each must end the same way (the
// same outcome after the same shots; after a miss, the pieces where the game leaves them). Nine
// plays a level, one case a level (about a second and a half each under the asan preset): the
// 540 plays of the full game in one case outlasted its time limit on a loaded machine.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"
#include "tools/levels/FastBoard.h"
#include "tools/levels/TrialPool.h"

using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

const char* nameOf(Outcome o) {
    switch (o) {
        case Outcome::None:
            return "none";
        case Outcome::CoinPotted:
            return "coin potted";
        case Outcome::StrikerPotted:
            return "striker potted";
        case Outcome::Failed:
            return "failed";
    }
    return "?";
}

// The stored first shot, the same drag turned and shortened (pots and near misses), and drags in
// four directions across the board (walls, bars and pads).
std::vector<Drag> sampleOf(const Drag& best) {
    std::vector<Drag> out{best};
    const engine::Vec2 d = best.to - best.from;
    const float turns[] = {-6, 1.5f, 4, 40, 135, 180, 300};
    const float lengths[] = {0.97f, 0.8f, 1.0f, 0.6f, 0.75f, 0.5f, 1.0f};
    for (size_t i = 0; i < std::size(turns); ++i) {
        const float a = turns[i] * engine::kDeg2Rad, c = std::cos(a), s = std::sin(a);
        Drag drag = best;
        drag.to = best.from + engine::Vec2{c * d.x - s * d.y, s * d.x + c * d.y} * lengths[i];
        std::string ignored;
        out.push_back(*Drag::fromJson(drag.toJson(), ignored));
    }
    return out;
}

}  // namespace

class FastBoardPlays : public ::testing::TestWithParam<int> {};

TEST_P(FastBoardPlays, EndsEveryPlayAsTheFullGameDoes) {
    const int n = GetParam();
    testing_support::TempDir dir;
    TrialPool pool(1, {});
    auto it = shippedSolutions().find(n);
    ASSERT_NE(it, shippedSolutions().end()) << "Level" << n;
    std::vector<Drag> drags = sampleOf(it->second.shots.front());
    drags.insert(drags.begin() + 1, drags.front());
    // Most shots leave at once; the stored one also after a wait of its own per level, with the
    // bars elsewhere on their way (and, in each frame, the steps in another phase).
    // The stored shot first leaves after its own wait, as the solution is played.
    std::vector<int> waits(drags.size(), 0);
    waits[0] = tessaro::levels::FramesOf(it->second.waitBefore(0));
    waits[1] = 17 + 13 * n % 140;
    std::vector<Play> full;
    for (size_t i = 0; i < drags.size(); ++i) full.push_back({n, {drags[i]}, waits[i]});
    const std::vector<TrialResult> game = pool.run(full, true);
    ASSERT_EQ(game.size(), drags.size());

    PlayTrial trial(TrialSetup{{}, dir.path() / "fast"});
    std::string error;
    ASSERT_TRUE(trial.open(n, error)) << error;
    auto board = FastBoard::Capture(trial.engine(), error);
    ASSERT_TRUE(board) << "Level" << n << ": " << error;
    size_t potted = 0;
    for (size_t i = 0; i < drags.size(); ++i) {
        const TrialResult fast = board->play(drags[i], waits[i]);
        potted += game[i].outcome == Outcome::CoinPotted ? 1 : 0;
        EXPECT_EQ(nameOf(fast.outcome), std::string(nameOf(game[i].outcome)))
            << "Level" << n << " drag " << i << " " << drags[i].toJson().dump() << " after " << waits[i]
            << " frames";
        EXPECT_EQ(fast.shotsPlayed, game[i].shotsPlayed) << "Level" << n << " drag " << i;
        // A miss leaves the pieces where the search reads them (a pot is followed by the game's
        // drawing in, which the fast board does not play).
        if (game[i].outcome != Outcome::None) continue;
        EXPECT_NEAR(fast.coinToPocket, game[i].coinToPocket, 1e-4f) << "Level" << n << " drag " << i;
        EXPECT_NEAR(fast.strikerToCoin, game[i].strikerToCoin, 1e-4f) << "Level" << n << " drag " << i;
    }
    // The sample holds pots and misses, so that agreeing says something about both: a level solved
    // in one shot pots with its stored shot, and every level's sample misses too.
    if (it->second.shots.size() == 1) {
        EXPECT_EQ(nameOf(game[0].outcome), std::string("coin potted")) << "Level" << n;
    }
    EXPECT_LT(potted, drags.size()) << "Level" << n << ": the sample holds no miss";
}

// The timing window reaches both ways from the wait: on a board without bars the stored shot pots
// at every start, so the window around a wait of one second spans the half second scanned either
// side, and a wait nearer the load than the scan stops at frame 0. Bars give the level a cycle;
// a board without them has none.
TEST(FastBoard, TimingWindowSpansBothSidesOfTheWait) {
    testing_support::TempDir dir;
    int still = 0, moving = 0;
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels && (still < 2 || moving < 2); ++n) {
        auto it = shippedSolutions().find(n);
        ASSERT_NE(it, shippedSolutions().end()) << "Level" << n;
        if (it->second.shots.size() != 1) continue;
        PlayTrial trial(TrialSetup{{}, dir.path() / ("window" + std::to_string(n))});
        std::string error;
        ASSERT_TRUE(trial.open(n, error)) << error;
        auto board = FastBoard::Capture(trial.engine(), error);
        ASSERT_TRUE(board) << "Level" << n << ": " << error;
        const Drag& shot = it->second.shots[0];
        const int cycle = board->cycleFrames(600);
        if (board->bars() > 0) {
            if (moving >= 2) continue;
            ++moving;
            EXPECT_GT(cycle, 0) << "Level" << n;
            EXPECT_LE(cycle, 600) << "Level" << n;
            continue;
        }
        if (still >= 2) continue;
        ++still;
        EXPECT_EQ(cycle, 0) << "Level" << n;
        auto w = board->timingWindow(shot, 60, 30);
        ASSERT_TRUE(w) << "Level" << n;
        EXPECT_EQ(w->first, 30) << "Level" << n;
        EXPECT_EQ(w->last, 90) << "Level" << n;
        EXPECT_EQ(board->timingWindowFrames(shot, 60, 30), 61) << "Level" << n;
        auto early = board->timingWindow(shot, 10, 30);
        ASSERT_TRUE(early) << "Level" << n;
        EXPECT_EQ(early->first, 0) << "Level" << n;
        EXPECT_EQ(early->last, 40) << "Level" << n;
    }
    EXPECT_EQ(still, 2);
    EXPECT_EQ(moving, 2);
}

// A play after a wait starts from the board kept for that wait (or an earlier one, stepped on);
// it must end exactly as the same play simulated from the load: the same outcome, shots, wall
// contacts and, to the last bit, the pieces' distances. On every level with bars, a sample of drags
// after waits at once, short, near a kept board's frame, across the bars' cycle and at the stored
// wait, played in an order that reaches each wait both from the load and from kept boards before
// it. About 1,500 plays on each side, a few seconds a level under the asan preset.
TEST(FastBoard, KeptBoardsEndEveryPlayAsFromTheLoad) {
    testing_support::TempDir dir;
    int levels = 0, plays = 0, potted = 0, missed = 0;
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels; ++n) {
        auto it = shippedSolutions().find(n);
        ASSERT_NE(it, shippedSolutions().end()) << "Level" << n;
        PlayTrial trial(TrialSetup{{}, dir.path() / ("kept" + std::to_string(n))});
        std::string error;
        ASSERT_TRUE(trial.open(n, error)) << error;
        auto kept = FastBoard::Capture(trial.engine(), error);
        auto load = FastBoard::Capture(trial.engine(), error);
        ASSERT_TRUE(kept && load) << "Level" << n << ": " << error;
        if (kept->bars() == 0) continue;
        ++levels;
        load->setKeepBoards(false);
        const int stored = FramesOf(it->second.waitBefore(0));
        const int cycle = kept->cycleFrames(600);
        // Later waits first, so that shorter ones find kept boards after theirs only.
        const int waits[] = {stored, cycle + 37, 0, stored - 1, 1 + 7 * n % 50, stored + 2, 14, cycle / 2};
        const std::vector<Drag> drags = sampleOf(it->second.shots.front());
        for (int w : waits)
            for (const Drag& d : drags) {
                if (w < 0) continue;
                int keptWalls = -1, loadWalls = -2;
                const TrialResult a = kept->play(d, w, &keptWalls);
                const TrialResult b = load->play(d, w, &loadWalls);
                ++plays;
                potted += b.outcome == Outcome::CoinPotted ? 1 : 0;
                missed += b.outcome == Outcome::None ? 1 : 0;
                const std::string where = "Level" + std::to_string(n) + " drag " + d.toJson().dump() +
                                          " after " + std::to_string(w);
                EXPECT_EQ(nameOf(a.outcome), std::string(nameOf(b.outcome))) << where;
                EXPECT_EQ(a.shotsPlayed, b.shotsPlayed) << where;
                EXPECT_EQ(a.coinToPocket, b.coinToPocket) << where;
                EXPECT_EQ(a.strikerToCoin, b.strikerToCoin) << where;
                EXPECT_EQ(keptWalls, loadWalls) << where;
            }
        // The timing window scans frame by frame from kept boards; from the load it must agree.
        const Drag& shot = it->second.shots.front();
        EXPECT_EQ(kept->timingWindowFrames(shot, stored, 40), load->timingWindowFrames(shot, stored, 40))
            << "Level" << n;
    }
    EXPECT_GE(levels, 10);
    EXPECT_GT(potted, levels);
    EXPECT_GT(missed, levels);
    EXPECT_GT(plays, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FastBoardPlays,
                         ::testing::Range(1, tessaro::LevelSelector::numberOfLevels + 1),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level" + std::to_string(level.param);
                         });
