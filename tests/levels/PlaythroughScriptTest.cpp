// The playthrough script: what it plays for each kind of solution, and what it refuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/levels/Playthrough.h"

using nlohmann::json;
using namespace tessaro::levels;

namespace {

const Drag kShot{{540, 900}, {560, 1100}, 6};
const Drag kWeak{{540, 900}, {540, 915}, 2};

// The step kinds in order, a wait or tap named by its object ("wait Canvas/UIScreen").
std::vector<std::string> outline(const json& steps) {
    std::vector<std::string> out;
    for (auto& s : steps) {
        const std::string kind = s.begin().key();
        const json& arg = s.begin().value();
        if (kind == "wait")
            out.push_back("wait " + arg.value("shown", ""));
        else if (kind == "tap" || kind == "memory")
            out.push_back(kind + " " + arg.get<std::string>());
        else
            out.push_back(kind);
    }
    return out;
}

}  // namespace

TEST(PlaythroughScript, OneShotLevelsGoOnWithNextAndLongerOnesDeclineTheOffer) {
    SolutionsFile::Levels solutions;
    solutions[1] = {{kShot}, 0.9f};
    solutions[2] = {{kWeak, kShot}, std::nullopt};
    std::string error;
    json steps = PlaythroughScript(solutions, {.levels = 2}, error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string next = std::string("tap ") + kNextButton,
                      noThanks = std::string("tap ") + kNoThanksButton;
    EXPECT_EQ(outline(steps),
              (std::vector<std::string>{
                  "level", "load", "wait Canvas/UIScreen", "drag", std::string("wait ") + kNextButton, next,
                  "wait Canvas/UIScreen", "drag", "frames", "drag", std::string("wait ") + kNoThanksButton,
                  noThanks, std::string("wait ") + kNextButton, next, "wait Canvas/UIScreen"}));
    // The shots are the solutions' own drag steps; the turn is waited out between two shots.
    EXPECT_EQ(steps[3]["drag"], kShot.toJson());
    EXPECT_EQ(steps[7]["drag"], kWeak.toJson());
    EXPECT_EQ(steps[8]["frames"], kFramesBetweenShots);
}

TEST(PlaythroughScript, RoundsRepeatTheLevelsAndSampleMemoryAfterEach) {
    SolutionsFile::Levels solutions;
    solutions[1] = {{kShot}, 0.9f};
    solutions[2] = {{kShot}, 0.5f};
    std::string error;
    json steps = PlaythroughScript(solutions, {.levels = 2, .rounds = 2, .sampleMemory = true}, error);
    ASSERT_TRUE(error.empty()) << error;
    std::vector<std::string> samples;
    for (auto& line : outline(steps))
        if (line.rfind("memory ", 0) == 0) samples.push_back(line.substr(7));
    EXPECT_EQ(samples, (std::vector<std::string>{"Level1 round 1", "Level2 round 1", "Level1 round 2",
                                                 "Level2 round 2"}));
    // Without sampling, no memory step.
    for (auto& line : outline(PlaythroughScript(solutions, {.levels = 2, .rounds = 2}, error)))
        EXPECT_NE(line.rfind("memory", 0), 0u) << line;
}

TEST(PlaythroughScript, ALevelWithoutASolutionIsNamed) {
    struct Case {
        SolutionsFile::Levels solutions;
        const char* error;
    };
    const Case cases[] = {
        {{{1, {{kShot}, 0.9f}}}, "Level2 has no solution"},
        {{{1, {{kShot}, 0.9f}}, {2, {{}, std::nullopt}}}, "Level2 has no solution"},
        {{{2, {{kShot}, 0.9f}}}, "Level1 has no solution"},
    };
    for (const Case& c : cases) {
        std::string error;
        json steps = PlaythroughScript(c.solutions, {.levels = 2}, error);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(steps.empty());
    }
}

// A replay waits before each shot as long as its solution says: the first from the load, a later
// one from the end of the turn before it; no wait, no step.
TEST(ReplayScriptWaits, EachShotLeavesAfterItsWait) {
    const Drag shot{{540, 900}, {540, 772}, 6};
    const json steps = ReplayScript(3, {shot, shot, shot}, {0.5, 0, 0.25});
    const json expected = json::array({{{"level", 3}},
                                       {{"load", "PlayScene"}},
                                       {{"frames", 30}},
                                       {{"drag", shot.toJson()}},
                                       {{"frames", kFramesBetweenShots}},
                                       {{"drag", shot.toJson()}},
                                       {{"frames", kFramesBetweenShots}},
                                       {{"frames", 15}},
                                       {{"drag", shot.toJson()}},
                                       {{"seconds", kSecondsAfterLastShot}}});
    EXPECT_EQ(steps, expected) << steps.dump();
}
