// The level editor on the real play board: painting, dragging, obstacles, camera and grid, saving
// into the authoring file, reopening a saved level, and the same through the mouse and keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/JsonSet_.h"
#include "game/LevelFile.h"
#include "support/TestEngine.h"
#include "tools/editor/LevelEditor.h"

using namespace tessaro;
using tessaro::editor::LevelEditor;
namespace fs = std::filesystem;

namespace {

LevelJson smallLevel() {
    LevelData d;
    d.tileMaps.resize(1);
    d.tileMaps[0].tiles = {{{0, 0, 0}, "Tile_Stone"}};
    d.strikerPosition = {0, -3, 0};
    d.targetPosition = {0, 3, 0};
    d.cameraSize = 6;
    d.gridScale = {1, 1, 1};
    std::mt19937_64 random(5);
    return LevelFile::WriteEntry(d, random);
}

}  // namespace

class Editor : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    fs::path levelFile;
    std::unique_ptr<engine::Engine> e;

    void SetUp() override {
        fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
        levelFile = assets / "Resources" / "Json" / "save.json";
        LevelJson root = LevelJson::object();
        root["Level1"] = smallLevel();
        root["Level2"] = smallLevel();
        ASSERT_TRUE(engine::writeFileAtomically(levelFile, root.dump()));
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = assets;
        e = std::make_unique<engine::Engine>(o);
        e->require<engine::Input>();
    }

    LevelEditor& open(int level) {
        e->loadSceneNow(editor::RegisterEditorScene(*e, level));
        e->frame();
        return *e->findObjectOfType<LevelEditor>();
    }

    LevelJson file() {
        std::string text, error;
        EXPECT_TRUE(engine::readFile(levelFile, text));
        auto root = LevelFile::Parse(text, error);
        EXPECT_TRUE(root) << error;
        return root ? *root : LevelJson::object();
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        LevelJson root = file();
        for (auto& [k, v] : root.items()) out.push_back(k);
        return out;
    }
    LevelData saved(const std::string& key) {
        auto r = LevelFile::Read(file(), key);
        EXPECT_TRUE(r.data) << r.errorText();
        return r.data ? *r.data : LevelData{};
    }
    engine::Vec2 screenOf(engine::Vec3 world) {
        engine::Vec3 s = engine::Camera::main(*e)->worldToScreen(world);
        return {s.x, s.y};
    }
};

TEST_F(Editor, NewLevelIsPaintedPlacedAndSavedThenReopened) {
    auto& ed = open(5);
    EXPECT_EQ(ed.statusText().rfind("New level Level5", 0), 0u) << ed.statusText();
    ASSERT_EQ(ed.tileMaps().size(), 1u);
    EXPECT_EQ(ed.tileMaps()[0]->gameObject().name(), "TileMap 1");
    EXPECT_EQ(e->time().timeScale, 0.0f);

    ed.SelectTile(1);
    for (int x = 0; x < 5; ++x) ed.PaintAt({x + 0.5f, 0.5f, 0});
    ed.PaintAt({2.2f, 0.9f, 0});  // the same cell again
    auto& second = ed.AddTileMap();
    EXPECT_EQ(second.gameObject().name(), "TileMap 2");
    ed.SelectTile(4);
    ed.PaintAt({1.5f, 3.5f, 0});
    ed.PaintAt({2.5f, 3.5f, 0});
    ed.SelectEraser();
    ed.PaintAt({2.5f, 3.5f, 0});

    engine::GameObject& striker = *e->findWithTag("Striker");
    ASSERT_TRUE(ed.BeginDrag(striker.transform().position() + engine::Vec3{0.1f, 0, 0}));
    ed.DragTo({2.1f, 1.5f, 0});
    ed.EndDrag();
    EXPECT_FALSE(ed.BeginDrag({-3, 6.5f, 0}));  // nothing there

    ASSERT_NE(ed.PlaceObstacle(0, {1, 5, 0}), nullptr);
    ASSERT_NE(ed.PlaceObstacle(1, {3, 6, 0}), nullptr);
    ASSERT_NE(ed.PlaceObstacle(1, {-2, -2, 0}), nullptr);
    ed.RotateObstacleAt({1.6f, 5.1f, 0}, 15);  // on the bar, off its centre
    ed.RotateObstacleAt({1, 5, 0}, 15);
    ed.RemoveObstacleAt({-2, -2, 0});
    ed.ChangeCameraSize(0.5f);
    ed.MoveGrid({-1, 0.5f});
    ed.RotateGrid(15);
    ed.ScaleGrid(0.5f);
    e->frame();  // the removed obstacle goes
    ASSERT_TRUE(ed.Save());

    EXPECT_EQ(keys(), (std::vector<std::string>{"Level1", "Level2", "Level5"}));
    LevelData d = saved("Level5");
    ASSERT_EQ(d.tileMaps.size(), 2u);
    ASSERT_EQ(d.tileMaps[0].tiles.size(), 5u);
    EXPECT_EQ(d.tileMaps[0].tiles[4].cell, (engine::Vec3i{4, 0, 0}));
    EXPECT_EQ(d.tileMaps[0].tiles[0].spriteName, "Tile_Green");
    ASSERT_EQ(d.tileMaps[1].tiles.size(), 1u);
    EXPECT_EQ(d.tileMaps[1].tiles[0].cell, (engine::Vec3i{1, 3, 0}));
    EXPECT_EQ(d.tileMaps[1].tiles[0].spriteName, "Tile_Red");
    EXPECT_NEAR(d.strikerPosition.x, 2.0f, 1e-4);  // held 0.1 to the right of its centre
    EXPECT_NEAR(d.strikerPosition.y, 1.5f, 1e-4);
    // List 0 was made from the loader's rightObstacle, which moves left.
    ASSERT_EQ(d.obstacles[0].size(), 1u);
    EXPECT_EQ(d.obstacles[0][0].x, 1);
    EXPECT_NEAR(d.obstacles[0][0].rotation, 30, 1e-3);
    ASSERT_EQ(d.obstacles[1].size(), 1u);
    EXPECT_EQ(d.obstacles[1][0].y, 6);
    EXPECT_EQ(d.cameraSize, 8.5f);
    EXPECT_NEAR(d.gridPosition.x, -1, 1e-5);
    EXPECT_NEAR(d.gridPosition.y, 0.5f, 1e-5);
    EXPECT_NEAR(d.gridRotation.z, 15, 1e-3);
    EXPECT_NEAR(d.gridScale.x, 0.5f, 1e-5);

    // Reopened, the level comes back from the file and a change replaces it in place.
    auto& again = open(5);
    EXPECT_EQ(again.statusText().rfind("Editing Level5", 0), 0u) << again.statusText();
    ASSERT_EQ(again.tileMaps().size(), 2u);
    EXPECT_EQ(again.tileMaps()[0]->tileCount(), 5u);
    // The grid stands as saved, so the cells are found through it.
    engine::Vec3 cell = again.tileMaps()[0]->cellCenterWorld({0, 0, 0});
    again.EraseAt(cell);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(keys(), (std::vector<std::string>{"Level1", "Level2", "Level5"}));
    EXPECT_EQ(saved("Level5").tileMaps[0].tiles.size(), 4u);
    EXPECT_EQ(saved("Level1").tileCount(), 1u);
}

TEST_F(Editor, MouseAndKeysDriveTheOperations) {
    auto& ed = open(2);  // in the file: one stone tile
    ASSERT_EQ(ed.tileMaps().size(), 1u);
    auto& input = e->require<engine::Input>();
    auto press = [&](SDL_Keycode key) {
        input.injectKey(key);
        e->frame();
    };
    auto drag = [&](engine::Vec3 from, engine::Vec3 to) {
        // The editor grabs where the press goes down, which an injected drag puts kDragLead pixels
        // before the drag's start: start the drag that far on, so that the press lands on `from`.
        engine::Vec2 a = screenOf(from), b = screenOf(to);
        input.injectDrag(a + (b - a).normalized() * engine::Input::kDragLead, b, 8);
        while (!input.isPointerQueueEmpty()) e->frame();
        e->frame();
    };

    engine::GameObject& coin = *e->findWithTag("Coin");
    drag(coin.transform().position(), {3, -2, 0});
    EXPECT_NEAR(coin.transform().position().x, 3, 0.05);
    EXPECT_NEAR(coin.transform().position().y, -2, 0.05);

    press(SDLK_3);
    EXPECT_EQ(ed.currentTile(), 2);
    drag({-3.5f, 6.5f, 0}, {-0.5f, 6.5f, 0});  // a row of cells
    auto& map = *ed.tileMaps()[0];
    for (int x = -4; x <= -1; ++x) {
        ASSERT_NE(map.getTile({x, 6, 0}), nullptr) << x;
        EXPECT_EQ(map.getTile({x, 6, 0})->name, "Tile_Orange");
    }
    press(SDLK_x);
    drag({-2.5f, 6.5f, 0}, {-2.5f, 6.5f, 0});
    EXPECT_FALSE(map.hasTile({-3, 6, 0}));
    EXPECT_TRUE(map.hasTile({-4, 6, 0}));

    input.injectScroll(screenOf({0, 0, 0}), 2);
    e->frame();
    EXPECT_EQ(engine::Camera::main(*e)->orthographicSize(), 6 - 1.0f);  // half a unit a notch
    press(SDLK_n);
    EXPECT_EQ(ed.tileMaps().size(), 2u);
    press(SDLK_TAB);
    EXPECT_EQ(ed.currentTileMap(), 0);

    press(SDLK_s);
    LevelData d = saved("Level2");
    EXPECT_EQ(d.tileMaps.size(), 2u);
    EXPECT_EQ(d.tileMaps[0].tiles.size(), 1u + 3u);
    EXPECT_EQ(d.cameraSize, 5.0f);
    EXPECT_EQ(keys(), (std::vector<std::string>{"Level1", "Level2"}));
}
