// The solutions file: what it accepts, what it refuses with a reason, and that what it writes
// reads back the same.

#include <gtest/gtest.h>

#include "tools/levels/SolutionsFile.h"

using namespace tessaro::levels;

TEST(SolutionsFile, WrittenFileReadsBack) {
    SolutionsFile::Levels levels;
    levels[1] = {{Drag{{540, 900}, {552.2f, 1074.41f}, 6}}, 0.84f, {1.25}, 0.5f};
    levels[12] = {
        {Drag{{540, 900}, {400, 800}, 6}, Drag{{540, 900}, {541.5f, 700.25f}, 3}}, std::nullopt, {}, {}};
    std::string text = SolutionsFile::Write(levels);
    // Levels in number order, each shot in the driver's own order.
    EXPECT_LT(text.find("\"Level1\""), text.find("\"Level12\""));
    EXPECT_NE(text.find("{\"from\": [540.0,900.0], \"to\": [552.2,1074.41], \"frames\": 6, \"wait\": 1.25}"),
              std::string::npos)
        << text;
    std::string error;
    auto back = SolutionsFile::Parse(text, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), 2u);
    EXPECT_FLOAT_EQ(*back->at(1).forgiveness, 0.84f);
    EXPECT_FALSE(back->at(12).forgiveness);
    ASSERT_EQ(back->at(12).shots.size(), 2u);
    EXPECT_FLOAT_EQ(back->at(12).shots[1].to.y, 700.25f);
    EXPECT_EQ(back->at(12).shots[1].frames, 3);
    // Waits and the timing window; a shot without a wait leaves at once.
    EXPECT_DOUBLE_EQ(back->at(1).waitBefore(0), 1.25);
    EXPECT_FLOAT_EQ(*back->at(1).timingWindow, 0.5f);
    EXPECT_DOUBLE_EQ(back->at(12).waitBefore(1), 0);
    EXPECT_FALSE(back->at(12).timingWindow);
}

// Files written before shots had waits and levels timing windows still read.
TEST(SolutionsFile, OlderFilesReadWithoutWaits) {
    std::string error;
    auto old = SolutionsFile::Parse(R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6}],
                                                   "forgiveness": 0.5}})",
                                    error);
    ASSERT_TRUE(old) << error;
    EXPECT_DOUBLE_EQ(old->at(3).waitBefore(0), 0);
    EXPECT_FALSE(old->at(3).timingWindow);
}

TEST(SolutionsFile, DamagedFilesAreRefusedWithAReason) {
    const std::string shot = R"({"from": [1, 2], "to": [3, 4], "frames": 6})";
    struct Case {
        std::string text, reason;
    } cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"Level1\": ", "not a JSON object"},
        {"{\"Level01\": {\"shots\": []}}", "\"Level01\" is not a level name"},
        {"{\"Stage1\": {\"shots\": []}}", "\"Stage1\" is not a level name"},
        {"{\"Level2\": [" + shot + "]}", "Level2: an entry is"},
        {"{\"Level2\": {\"shots\": [{\"from\": [1, 2], \"to\": [3], \"frames\": 6}]}}",
         "Level2: a shot needs"},
        {"{\"Level2\": {\"shots\": [{\"from\": [1, 2], \"to\": [3, 4], \"frames\": 0}]}}", "frames from 1"},
        {"{\"Level2\": {\"shots\": [" + shot + "], \"forgiveness\": 1.5}}", "a share from 0 to 1"},
        {"{\"Level2\": {\"shots\": [" + shot + "], \"forgiveness\": \"high\"}}",
         "a share from 0 to 1, or null"},
        {"{\"Level2\": {\"shots\": [{\"from\": [1, 2], \"to\": [3, 4], \"frames\": 6, \"wait\": -1}]}}",
         "Level2: a shot's wait is a number of seconds from 0 to 600"},
        {"{\"Level2\": {\"shots\": [{\"from\": [1, 2], \"to\": [3, 4], \"frames\": 6, \"wait\": \"soon\"}]}}",
         "a shot's wait is a number of seconds"},
        {"{\"Level2\": {\"shots\": [{\"from\": [1, 2], \"to\": [3, 4], \"frames\": 6, \"wait\": 601}]}}",
         "a shot's wait is a number of seconds"},
        {"{\"Level2\": {\"shots\": [" + shot + "], \"timingWindow\": -0.5}}",
         "the timing window is a number"},
        {"{\"Level2\": {\"shots\": [" + shot + "], \"timingWindow\": [1]}}", "the timing window is a number"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SolutionsFile::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}
