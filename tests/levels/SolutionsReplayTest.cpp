// Replays every level's solution from assets/Resources/Json/solutions.json through the real
// executable, headless, each level in a fresh data folder: the coin must drop in exactly the
// listed number of shots and the level's record get the stars of that count. A change to the
// physics, the pieces or a level that breaks a level's solution fails here.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "progress/LevelSelector.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"
#include "tools/levels/SolutionsFile.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tessaro::levels;

namespace {

const fs::path kSolutions = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/solutions.json";

// Runs the game on a script; `out` is standard output (the printed state) without the log.
testing_support::ProgramRun runGame(const fs::path& script, const fs::path& data) {
    return testing_support::runProgram(
        TESSARO_BINARY_DIR "/app/tessaro",
        {"--headless", "--data-dir", data.string(), "--script", script.string()},
        testing_support::Stderr::Dropped);
}

const SolutionsFile::Levels& solutions() {
    static const SolutionsFile::Levels levels = [] {
        std::string text, error;
        if (!engine::readFile(kSolutions, text)) return SolutionsFile::Levels{};
        auto parsed = SolutionsFile::Parse(text, error);
        return parsed ? *parsed : SolutionsFile::Levels{};
    }();
    return levels;
}

}  // namespace

TEST(Solutions, FileCoversEveryLevelInAtMostThreeShots) {
    std::string text, error;
    ASSERT_TRUE(engine::readFile(kSolutions, text)) << kSolutions;
    ASSERT_TRUE(SolutionsFile::Parse(text, error)) << error;
    for (int n = 1; n <= tessaro::LevelSelector::numberOfLevels; ++n) {
        auto it = solutions().find(n);
        ASSERT_NE(it, solutions().end()) << "Level" << n << " has no solution";
        EXPECT_GE(it->second.shots.size(), 1u) << "Level" << n;
        EXPECT_LE(it->second.shots.size(), 3u) << "Level" << n;
        EXPECT_EQ(it->second.forgiveness.has_value(), it->second.shots.size() == 1) << "Level" << n;
    }
}

class SolutionReplay : public ::testing::TestWithParam<int> {};

TEST_P(SolutionReplay, PotsTheCoinInTheListedShots) {
    const int n = GetParam();
    auto it = solutions().find(n);
    ASSERT_NE(it, solutions().end()) << "Level" << n << " has no solution";
    const auto& shots = it->second.shots;
    testing_support::TempDir dir;
    fs::path script = dir.path() / "replay.json";
    ASSERT_TRUE(engine::writeFileAtomically(script, ReplayScript(n, shots).dump()));
    fs::create_directories(dir.path() / "data");
    auto r = runGame(script, dir.path() / "data");
    ASSERT_EQ(r.code, 0) << r.out;
    json state = json::parse(r.out, nullptr, false);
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
                         ::testing::Range(1, tessaro::LevelSelector::numberOfLevels + 1),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level" + std::to_string(level.param);
                         });
