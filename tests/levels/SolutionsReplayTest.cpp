// Replays every level's solution from assets/Resources/Json/solutions.json through the real
// executable, headless, each level in a fresh data folder: the coin must drop in exactly the
// listed number of shots and the level's record get the stars of that count. Each solution is
// played with its stored waits, and again with every wait a tenth of a second shorter and longer
// (a player's hand is never on the exact frame). A change to the physics, the pieces or a level
// that breaks a level's solution fails here. 180 runs of the game, each about 2.5 s: some 150 CPU
// seconds under the asan preset, in parallel under ctest.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/AtomicFile.h"
#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"
#include "tools/levels/SolutionsFile.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

const fs::path kSolutions = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/solutions.json";

}  // namespace

TEST(Solutions, FileCoversEveryLevelInAtMostThreeShots) {
    std::string text, error;
    ASSERT_TRUE(engine::readFile(kSolutions, text)) << kSolutions;
    ASSERT_TRUE(SolutionsFile::Parse(text, error)) << error;
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels; ++n) {
        auto it = shippedSolutions().find(n);
        ASSERT_NE(it, shippedSolutions().end()) << "Level" << n << " has no solution";
        EXPECT_GE(it->second.shots.size(), 1u) << "Level" << n;
        EXPECT_LE(it->second.shots.size(), 3u) << "Level" << n;
        EXPECT_EQ(it->second.forgiveness.has_value(), it->second.shots.size() == 1) << "Level" << n;
    }
}

// A level and the shift of every stored wait, in tenths of a second.
class SolutionReplay : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SolutionReplay, PotsTheCoinInTheListedShots) {
    const auto [n, shift] = GetParam();
    auto it = shippedSolutions().find(n);
    ASSERT_NE(it, shippedSolutions().end()) << "Level" << n << " has no solution";
    const auto& shots = it->second.shots;
    std::vector<double> waits;
    for (size_t i = 0; i < shots.size(); ++i)
        waits.push_back(std::max(0.0, it->second.waitBefore(i) + shift * 0.1));
    testing_support::TempDir dir;
    auto r = testing_support::runGameScript(ReplayScript(n, shots, waits), dir.path());
    ASSERT_EQ(r.code, 0) << r.out;
    const json& state = r.state;
    ASSERT_TRUE(state.is_object()) << r.out;

    // The record holds the stars of the shot count: 3 for one shot, 2 for two, 1 for three.
    std::string key = "Level" + std::to_string(n);
    ASSERT_TRUE(state["prefs"].contains(key)) << key << " was not completed: " << state["screens"].dump();
    json record = json::parse(state["prefs"][key].get<std::string>(), nullptr, false);
    int stars = shots.size() == 1 ? 3 : shots.size() == 2 ? 2 : 1;
    EXPECT_EQ(record.value("stars", 0), stars) << record.dump();
    EXPECT_EQ(state["prefs"].value("LastLevel", 0), n == tessaro::LevelSelector::numberOfLevels ? 1 : n + 1);
    json screens = state["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), stars == 3 ? "TapToNextScreen" : "RewardAdScreen"),
              screens.end())
        << screens.dump();
}

INSTANTIATE_TEST_SUITE_P(Levels, SolutionReplay,
                         ::testing::Combine(::testing::Range(1, tessaro::LevelSelector::numberOfLevels + 1),
                                            ::testing::Values(0, -1, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                             const int shift = std::get<1>(p.param);
                             return "Level" + std::to_string(std::get<0>(p.param)) +
                                    (shift == 0  ? std::string()
                                     : shift < 0 ? "_WaitLess" + std::to_string(-shift) + "Tenth"
                                                 : "_WaitMore" + std::to_string(shift) + "Tenth");
                         });
