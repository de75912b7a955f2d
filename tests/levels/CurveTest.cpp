// The difficulty curve of the shipped levels, measured on each level's fast board with the stored
// solutions: the first ten levels pot with their stored drag at every start from 0 to 6 s; every
// one-shot solution still pots when it leaves anywhere in a run of at least half a second around its
// wait; a level solved in two shots has no moving bars, so its shots pot whenever they leave; at
// least six levels take two shots; at least eight of levels 31 to 60 are won with a striker that
// touches two walls or more before the coin; and the median forgiveness of levels 41 to 60 is at
// most half that of levels 1 to 20. A re-solve or a retuned level that flattens the curve fails
// here. One level open and up to 720 fast-board plays per level: about half a minute under asan.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"
#include "tools/levels/FastBoard.h"
#include "tools/levels/PlayTrial.h"

using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

constexpr int kAlwaysFrames = 6 * 60;  // the first levels pot at every start up to six seconds
constexpr int kWindowFrames = 30;      // half a second

std::optional<float> median(std::vector<float> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

TEST(Curve, ShippedLevelsRiseFromForgivingToPreciseWithBanksAndTwoShotLevels) {
    testing_support::TempDir dir;
    const int levels = tessaro::LevelSelector::numberOfLevels;
    int twoShots = 0, banks = 0;
    std::vector<float> early, late;
    for (int n = 1; n <= levels; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        auto it = shippedSolutions().find(n);
        ASSERT_NE(it, shippedSolutions().end());
        const SolutionEntry& entry = it->second;
        ASSERT_FALSE(entry.shots.empty());

        PlayTrial trial(TrialSetup{{}, dir.path() / ("level" + std::to_string(n))});
        std::string error;
        ASSERT_TRUE(trial.open(n, error)) << error;
        auto board = FastBoard::Capture(trial.engine(), error);
        ASSERT_TRUE(board) << error;

        if (entry.shots.size() == 2) ++twoShots;
        if (entry.shots.size() != 1) {
            // Nothing moves on the board between the shots, so when they leave does not matter.
            EXPECT_EQ(board->bars(), 0) << "a level of several shots has moving bars";
            EXPECT_GT(n, 10) << "one of the first levels needs more than one shot";
            continue;
        }
        const Drag& shot = entry.shots[0];
        ASSERT_TRUE(FastBoard::Playable(shot));
        const int wait = FramesOf(entry.waitBefore(0));
        int walls = 0;
        ASSERT_EQ(board->play(shot, wait, &walls).outcome, Outcome::CoinPotted);
        if (n >= 31 && walls >= 2) ++banks;

        if (n <= 10) {
            auto window = board->timingWindow(shot, 0, kAlwaysFrames);
            ASSERT_TRUE(window) << "misses when it leaves at once";
            EXPECT_EQ(window->first, 0);
            EXPECT_GE(window->last, kAlwaysFrames)
                << "misses when it leaves after " << window->last + 1 << " frames";
        } else {
            EXPECT_GE(board->timingWindowFrames(shot, wait, kWindowFrames), kWindowFrames)
                << "its timing window is under half a second";
        }
        ASSERT_TRUE(entry.forgiveness);
        if (n <= 20) early.push_back(*entry.forgiveness);
        if (n >= 41) late.push_back(*entry.forgiveness);
    }
    EXPECT_GE(twoShots, 6);
    EXPECT_GE(banks, 8);
    auto first = median(early), last = median(late);
    ASSERT_TRUE(first && last);
    EXPECT_LE(*last, *first / 2) << "median forgiveness of levels 1-20 " << *first << ", of levels 41-60 "
                                 << *last;
}
