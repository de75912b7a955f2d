// The solver's grids of shots: the forgiveness neighbourhood spans +-1 degree, +-3 % strength and,
// on a timed level, +-0.15 s of start time around the shot, each range to its ends and symmetric;
// the coarse start times cover one whole cycle of the bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tools/levels/LevelSolver.h"

using namespace tessaro::levels;

TEST(LevelSolver, NeighbourhoodSpansTheForgivenessRanges) {
    const Aim aim{30.0f, 2.0f, 60};
    struct Case {
        bool timed;
        size_t size;
        int earliest, latest;
    };
    for (const Case& c : {Case{false, 25, 60, 60}, Case{true, 125, 51, 69}}) {
        auto near = LevelSolver::neighbourhood(aim, c.timed);
        ASSERT_EQ(near.size(), c.size) << c.timed;
        auto [lo, hi] = std::minmax_element(
            near.begin(), near.end(), [](const Aim& a, const Aim& b) { return a.waitFrames < b.waitFrames; });
        EXPECT_EQ(lo->waitFrames, c.earliest) << c.timed;
        EXPECT_EQ(hi->waitFrames, c.latest) << c.timed;
        std::set<int> waits;
        float minDeg = 360, maxDeg = 0, minLen = 10, maxLen = 0;
        for (const Aim& a : near) {
            waits.insert(a.waitFrames);
            minDeg = std::min(minDeg, a.degrees), maxDeg = std::max(maxDeg, a.degrees);
            minLen = std::min(minLen, a.length), maxLen = std::max(maxLen, a.length);
        }
        EXPECT_EQ(waits.size(), c.timed ? 5u : 1u);
        EXPECT_FLOAT_EQ(minDeg, 29.0f);
        EXPECT_FLOAT_EQ(maxDeg, 31.0f);
        EXPECT_FLOAT_EQ(minLen, 2.0f * 0.97f);
        EXPECT_FLOAT_EQ(maxLen, 2.0f * 1.03f);
        // The shot itself is in its neighbourhood.
        EXPECT_TRUE(std::any_of(near.begin(), near.end(), [&](const Aim& a) {
            return a.waitFrames == aim.waitFrames && std::abs(a.degrees - aim.degrees) < 1e-4f &&
                   std::abs(a.length - aim.length) < 1e-4f;
        }));
    }
    for (int k = -2; k <= 2; ++k)
        EXPECT_EQ(LevelSolver::timingOffset(k), -LevelSolver::timingOffset(-k)) << k;
}

TEST(LevelSolver, StartTimesCoverOneWholeCycle) {
    EXPECT_EQ(LevelSolver::startFrames(0), std::vector<int>{0});
    for (int cycle : {1, 59, 60, 241, 600}) {
        auto starts = LevelSolver::startFrames(cycle);
        ASSERT_FALSE(starts.empty()) << cycle;
        // Every phase of the cycle lies within one step of a start tried, and no start comes before
        // the forgiveness range can reach back from it.
        EXPECT_GE(starts.front(), 9) << cycle;
        EXPECT_GE(starts.back() - starts.front() + 15, cycle) << cycle;
        EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end())) << cycle;
    }
}
