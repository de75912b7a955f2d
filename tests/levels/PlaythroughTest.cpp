// Plays the whole game as a player would, in one headless run of the real executable: levels 1 to
// 60 in order, each with its shots from the solutions file, Next on each completion screen. Every
// level must be completed with the stars of its shot count, and Next after the last level must
// bring the game back to level 1. Level-to-level faults (state kept from one level to the next,
// the completion screen or Next failing on some level) show here and not in the replay of one
// level per run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"
#include "tools/levels/Playthrough.h"

using nlohmann::json;
using namespace tessaro::levels;
using testing_support::shippedSolutions;

namespace {

// No ads are filled, so that no interstitial covers a completion screen; no analytics leave.
const json kSettings = {{"development_build", "off"}, {"analytics_ingest_url", ""}, {"ads_fill_rate", 0.0}};

int starsFor(size_t shots) {
    return shots == 1 ? 3 : shots == 2 ? 2 : 1;
}

}  // namespace

TEST(Playthrough, EveryLevelInOrderThenBackToTheFirst) {
    const int levels = tessaro::LevelSelector::numberOfLevels;
    std::string error;
    json script = PlaythroughScript(shippedSolutions(), {.levels = levels}, error);
    ASSERT_TRUE(error.empty()) << error;
    testing_support::TempDir dir;
    auto r = testing_support::runGameScript(script, dir.path(), kSettings);
    ASSERT_EQ(r.code, 0) << r.errors.substr(r.errors.size() > 4000 ? r.errors.size() - 4000 : 0);
    const json& state = r.state;
    ASSERT_TRUE(state.is_object()) << r.out;

    // Back on level 1, its board up.
    EXPECT_EQ(state["scene"], "PlayScene");
    EXPECT_EQ(state["screens"], json::array({"UIScreen"}));
    EXPECT_EQ(state["values"]["SELECTED_LEVEL"], 1);
    EXPECT_EQ(state["prefs"].value("LastLevel", 0), 1);

    // One record per level, with the stars its solution earns.
    int records = 0;
    for (auto& [key, value] : state["prefs"].items())
        if (key.size() > 5 && key.rfind("Level", 0) == 0 &&
            key.find_first_not_of("0123456789", 5) == std::string::npos)
            ++records;
    EXPECT_EQ(records, levels);
    for (int n = 1; n <= levels; ++n) {
        const std::string key = "Level" + std::to_string(n);
        ASSERT_TRUE(state["prefs"].contains(key)) << key << " was not completed";
        json record = json::parse(state["prefs"][key].get<std::string>(), nullptr, false);
        EXPECT_EQ(record.value("levelNo", 0), n) << record.dump();
        EXPECT_EQ(record.value("stars", 0), starsFor(shippedSolutions().at(n).shots.size())) << key;
    }

    // The levels were completed in order, each followed by its Next.
    std::vector<std::string> sequence, expected;
    for (auto& e : state["events"]) {
        const std::string name = e.value("name", "");
        if (name == "Level Completed" || name == "Next Pressed")
            sequence.push_back(name + " " + e["parameters"].value("Action", ""));
    }
    for (int n = 1; n <= levels; ++n) {
        expected.push_back("Level Completed " + std::to_string(n));
        expected.push_back("Next Pressed " + std::to_string(n));
    }
    EXPECT_EQ(sequence, expected);
    for (auto& line : state["log"]) EXPECT_NE(line.value("kind", ""), "error") << line.dump();
}
