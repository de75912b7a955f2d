// tessaro-levels check and generate, run as the program they are, on level files made here.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "engine/core/AtomicFile.h"
#include "game/LevelFile.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

using namespace tessaro;

namespace {

using ToolRun = testing_support::ProgramRun;

// Runs the tool without a shell and collects what it prints.
ToolRun runTool(const std::vector<std::string>& args) {
    return testing_support::runProgram(TESSARO_BINARY_DIR "/tools/levels/tessaro-levels", args);
}

// A small walled room: cells 0..6 by 0..8 with the frame solid, pieces inside.
LevelData room() {
    LevelData d;
    d.tileMaps.resize(1);
    for (int y = 0; y <= 8; ++y)
        for (int x = 0; x <= 6; ++x)
            if (x == 0 || y == 0 || x == 6 || y == 8)
                d.tileMaps[0].tiles.push_back({{x, y, 0}, "Tile_Stone"});
    d.strikerPosition = {3.5f, 1.5f, 0};
    d.coinPosition = {3.5f, 4.5f, 0};
    d.targetPosition = {3.5f, 7, 0};
    d.obstacles[1] = {{2, 3, 0}};
    d.cameraSize = 6;
    d.gridScale = {1, 1, 1};
    return d;
}

std::string fileOf(std::vector<std::pair<std::string, LevelJson>> levels) {
    LevelJson root = LevelJson::object();
    for (auto& [k, v] : levels) root[k] = v;
    return root.dump();
}

LevelJson entryOf(const LevelData& d) {
    std::mt19937_64 random(1);
    return LevelFile::WriteEntry(d, random);
}

}  // namespace

class LevelsTool : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::string write(const std::string& text) {
        auto p = (dir.path() / ("levels" + std::to_string(++files_) + ".json")).string();
        engine::writeFileAtomically(p, text);
        return p;
    }

  private:
    int files_ = 0;
};

TEST_F(LevelsTool, TheGamesLevelFilePasses) {
    ToolRun r = runTool({"check", TESSARO_SOURCE_DIR "/assets/Resources/Json/save.json"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("60 levels checked: 60 fine, 0 with problems"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("problem:"), std::string::npos) << r.out;
}

TEST_F(LevelsTool, GoodLevelsAreSummarised) {
    LevelData two = room();
    two.tileMaps.push_back(LevelTilemap{{LevelTile{{2, 5, 0}, "Tile_Blue"}}});
    ToolRun r = runTool(
        {"check", write(fileOf({{"Level1", entryOf(room())}, {"Level2", entryOf(two)}})), "--levels", "2"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Level1: 1 tile map, 28 tiles, obstacles 0+1, camera size 6\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Level2: 2 tile maps, 29 tiles, obstacles 0+1, camera size 6\n"), std::string::npos)
        << r.out;
}

TEST_F(LevelsTool, ProblemsAreReportedPerLevelAndFailTheCheck) {
    struct Case {
        const char* what;
        std::function<void(LevelData&)> change;  // on the data of Level2
        std::function<void(LevelJson&)> damage;  // or on its text
        const char* problem;
    };
    const Case cases[] = {
        {"unknown sprite", [](LevelData& d) { d.tileMaps[0].tiles[3].spriteName = "Tile_Gold"; }, nullptr,
         "tile map 1 tile 4 names the unknown sprite \"Tile_Gold\""},
        {"coin outside",
         [](LevelData& d) {
             d.coinPosition = {9, 4, 0};
         },
         nullptr, "the coin at (9, 4) lies outside the walls"},
        {"a gap in the frame",
         [](LevelData& d) {
             auto& t = d.tileMaps[0].tiles;
             t.erase(std::remove_if(t.begin(), t.end(),
                                    [](const LevelTile& c) {
                                        return c.cell == engine::Vec3i{0, 4, 0};
                                    }),
                     t.end());
         },
         nullptr, "the striker at (3.5, 1.5) lies outside the walls"},
        {"a corner shut by two walls meeting at a corner",
         [](LevelData& d) {
             d.tileMaps[0].tiles.push_back({{1, 6, 0}, "Tile_Stone"});
             d.tileMaps[0].tiles.push_back({{2, 7, 0}, "Tile_Stone"});
         },
         nullptr, "the open cells from (1, 7) (1 cell) are walled off from the rest of the board"},
        {"striker overlapping",
         [](LevelData& d) {
             d.strikerPosition = {1.2f, 1.5f, 0};
         },
         nullptr, "the striker at (1.2, 1.5) overlaps the wall cell (0, 1)"},
        {"obstacle outside",
         [](LevelData& d) {
             d.obstacles[1][0] = {-3, 3, 0};
         },
         nullptr, "obstacle 1 of list 1 at (-3, 3) lies outside the walls"},
        {"grid moves the walls away",
         [](LevelData& d) {
             d.gridPosition = {20, 0, 0};
         },
         nullptr, "the striker at (3.5, 1.5) lies outside the walls"},
        {"camera size absurd", nullptr,
         [](LevelJson& e) { std::next(e.begin(), 1).value()["CameraSize"] = 1e9; },
         "the camera size is 1e+09"},
        {"positional part missing", nullptr,
         [](LevelJson& e) {
             auto& p = std::next(e.begin(), 1).value();
             p.erase(std::next(p.begin(), 4).key());
             p.erase(std::next(p.begin(), 4).key());
             p.erase(std::next(p.begin(), 4).key());
             p.erase(std::next(p.begin(), 4).key());
         },
         "the pieces part has no member 4 (the camera size)"},
    };
    for (const auto& c : cases) {
        LevelData d = room();
        if (c.change) c.change(d);
        LevelJson bad = entryOf(d);
        if (c.damage) c.damage(bad);
        ToolRun r = runTool(
            {"check", write(fileOf({{"Level1", entryOf(room())}, {"Level2", bad}})), "--levels", "2"});
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        auto at = r.out.find("Level2");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  problem: " + std::string(c.problem), at), std::string::npos) << c.what << "\n"
                                                                                             << r.out;
        EXPECT_EQ(r.out.substr(0, at).find("problem"), std::string::npos) << "Level1 is fine\n" << r.out;
        EXPECT_NE(r.out.find("2 levels checked: 1 fine, 1 with problems"), std::string::npos) << r.out;
    }
}

// A moving bar that can reach a piece or the pocket before the first shot fails the check, named;
// one whose way is stopped by a wall first does not.
TEST_F(LevelsTool, BarsThatReachThePiecesAtRestFailTheCheck) {
    struct Case {
        const char* what;
        std::function<void(LevelData&)> change;
        const char* problem;  // nullptr: the level is fine
    };
    const Case cases[] = {
        {"a bar sliding under the coin",
         [](LevelData& d) {
             d.obstacles[1] = {{2, 4.6f, 0}};
         },
         "obstacle 1 of list 1 at (2, 4.6) reaches the coin at (3.5, 4.5) on its way back and forth"},
        {"a bar in the other list, far side of the coin",
         [](LevelData& d) {
             d.obstacles[0] = {{4.8f, 4.2f, 0}};
         },
         "obstacle 1 of list 0 at (4.8, 4.2) reaches the coin at (3.5, 4.5) on its way back and forth"},
        {"a bar that grazes the coin's edge",
         [](LevelData& d) {
             d.obstacles[1] = {{2, 5.0f, 0}};
         },
         "obstacle 1 of list 1 at (2, 5) reaches the coin"},
        {"a bar that passes the coin a little apart",
         [](LevelData& d) {
             d.obstacles[1] = {{2, 5.1f, 0}};
         },
         nullptr},
        {"a standing bar sliding over the striker",
         [](LevelData& d) {
             d.obstacles[1] = {{3.5f, 3, 90}};
         },
         "obstacle 1 of list 1 at (3.5, 3) reaches the striker at (3.5, 1.5) on its way back and forth"},
        {"a bar over the pocket's mouth",
         [](LevelData& d) {
             d.obstacles[1] = {{2, 6.8f, 0}};
         },
         "obstacle 1 of list 1 at (2, 6.8) reaches the pocket's mouth at (3.5, 7) on its way back and forth"},
        {"a bar stopped by a wall before the coin",
         [](LevelData& d) {
             d.coinPosition = {1.5f, 4.5f, 0};
             d.tileMaps[0].tiles.push_back({{2, 4, 0}, "Tile_Stone"});
             d.obstacles[1] = {{4.5f, 4.5f, 0}};
         },
         nullptr},
        {"the same bar without the wall",
         [](LevelData& d) {
             d.coinPosition = {1.5f, 4.5f, 0};
             d.obstacles[1] = {{4.5f, 4.5f, 0}};
         },
         "obstacle 1 of list 1 at (4.5, 4.5) reaches the coin at (1.5, 4.5)"},
        {"a bar stopped by a speed pad before the coin",
         [](LevelData& d) {
             d.coinPosition = {1.5f, 4.5f, 0};
             d.tileMaps.emplace_back().tiles.push_back({{2, 4, 0}, "SpeedPad"});
             d.obstacles[1] = {{4.5f, 4.5f, 0}};
         },
         nullptr},
        {"a turned grid carries the walls that stop the bar",
         [](LevelData& d) {
             // The room turned a quarter about the grid's origin: x' = -y, y' = x.
             d.gridRotation = {0, 0, 90};
             d.strikerPosition = {-1.5f, 3.5f, 0};
             d.coinPosition = {-4.5f, 1.5f, 0};
             d.targetPosition = {-7, 3.5f, 0};
             d.tileMaps[0].tiles.push_back({{2, 4, 0}, "Tile_Stone"});
             d.obstacles[1] = {{-4.5f, 4.5f, 90}};
         },
         nullptr},
    };
    for (const auto& c : cases) {
        LevelData d = room();
        d.obstacles[1].clear();
        c.change(d);
        ToolRun r = runTool(
            {"check", write(fileOf({{"Level1", entryOf(room())}, {"Level2", entryOf(d)}})), "--levels", "2"});
        if (!c.problem) {
            EXPECT_EQ(r.code, 0) << c.what << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        auto at = r.out.find("Level2");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  problem: " + std::string(c.problem), at), std::string::npos) << c.what << "\n"
                                                                                             << r.out;
    }
}

TEST_F(LevelsTool, OnlyThePlayedLevelsDecideTheExitCode) {
    std::string path = write(fileOf({{"Level1", entryOf(room())}, {"Level3", entryOf(room())}}));
    ToolRun missing = runTool({"check", path, "--levels", "3"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("Level2: missing\n  problem: the level file has no entry \"Level2\""),
              std::string::npos)
        << missing.out;

    LevelData bad = room();
    bad.coinPosition = {50, 50, 0};
    ToolRun extra = runTool(
        {"check", write(fileOf({{"Level1", entryOf(room())}, {"Level7", entryOf(bad)}})), "--levels", "1"});
    EXPECT_EQ(extra.code, 0) << extra.out;
    EXPECT_NE(extra.out.find("Level7 (not one of the played levels)"), std::string::npos) << extra.out;
}

TEST_F(LevelsTool, FilesThatAreNoLevelFile) {
    ToolRun json = runTool({"check", write(R"({"Level1": {"a": })")});
    EXPECT_EQ(json.code, 1);
    EXPECT_NE(json.out.find("problem: the level file is not valid JSON"), std::string::npos) << json.out;
    ToolRun array = runTool({"check", write("[]")});
    EXPECT_EQ(array.code, 1);
    EXPECT_NE(array.out.find("root is a JSON array"), std::string::npos) << array.out;
    ToolRun none = runTool({"check", (dir.path() / "absent.json").string()});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.out.find("cannot read"), std::string::npos) << none.out;
    EXPECT_EQ(runTool({"check", "--levels", "zero"}).code, 2);
    EXPECT_EQ(runTool({}).code, 2);
}

TEST_F(LevelsTool, GeneratedLevelsAreReproducibleAndPassTheCheck) {
    std::string a = (dir.path() / "a.json").string(), b = (dir.path() / "b.json").string();
    ASSERT_EQ(runTool({"generate", "--out", a, "--levels", "12"}).code, 0);
    ASSERT_EQ(runTool({"generate", "--out", b, "--levels", "12"}).code, 0);
    std::string ta, tb;
    ASSERT_TRUE(engine::readFile(a, ta));
    ASSERT_TRUE(engine::readFile(b, tb));
    EXPECT_EQ(ta, tb);
    ToolRun r = runTool({"check", a, "--levels", "12"});
    EXPECT_EQ(r.code, 0) << r.out;
}

// The curve's table on shipped levels: a board without bars pots its stored drag at any start, a
// board with one bar counts it; the figures follow the table.
TEST_F(LevelsTool, ReportPrintsTheCurveOfTheStoredSolutions) {
    ToolRun r = runTool({"report", "1", "11"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("level    shots forgiveness timing window wall contacts moving bars"),
              std::string::npos)
        << r.out;
    auto row = [&](const std::string& level) {
        auto at = r.out.find("\n" + level + " ");
        return at == std::string::npos ? std::string()
                                       : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    };
    const std::string one = row("Level1"), eleven = row("Level11");
    ASSERT_FALSE(one.empty()) << r.out;
    ASSERT_FALSE(eleven.empty()) << r.out;
    EXPECT_NE(one.find(">= 6.00 s"), std::string::npos) << one;
    EXPECT_EQ(one.back(), '0') << one;
    EXPECT_EQ(eleven.back(), '1') << eleven;
    EXPECT_NE(r.out.find("median forgiveness: levels 1-20 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("levels 1-10 potting at every start from 0 to 6 s: "), std::string::npos) << r.out;
}
