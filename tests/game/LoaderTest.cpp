// The level loader on the real play board: tiles, tile maps, pieces, obstacles, camera and grid
// built from a level file in a temporary assets folder; the bad inputs that send the player back to
// the level selection; Save into the authoring file and the round trip through Load.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "game/JsonSet_.h"
#include "game/LevelFile.h"
#include "game/Obstacle.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"
#include "scenes/GameScenes.h"
#include "scenes/PlayScene.h"
#include "support/TestEngine.h"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// A walled room of 8 by 10 cells (0..7, 0..9) with the pieces inside.
LevelData room() {
    LevelData d;
    d.tileMaps.resize(1);
    // Only the border gets tiles: 80 cells less the 6 by 8 inside leave 32. They are listed row by
    // row from the corner (0,0), which some tests empty or count again.
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 7; ++x)
            if (x == 0 || y == 0 || x == 7 || y == 9)
                d.tileMaps[0].tiles.push_back({{x, y, 0}, "Tile_Stone"});
    d.strikerPosition = {4, 1.5f, 0};
    d.coinPosition = {4, 5, 0};
    d.targetPosition = {4, 8, 0};
    // The camera size and the grid scale must be set, because the reader refuses a level in which
    // either is 0.
    d.cameraSize = 7;
    d.gridScale = {1, 1, 1};
    return d;
}

// The seed is fixed, so equal boards give equal entries, down to the generated names.
LevelJson entryOf(const LevelData& d) {
    std::mt19937_64 random(3);
    return LevelFile::WriteEntry(d, random);
}

// The pieces part is member 1 under a generated name, hence the access by position. The result
// refers into the entry, so the tests change the entry through it.
LevelJson& piecesOf(LevelJson& entry) {
    return std::next(entry.begin(), 1).value();
}

// The levels stand in the file in the order given, which the tests of saving rely on when they
// compare the order of the keys.
std::string fileOf(std::vector<std::pair<std::string, LevelJson>> levels) {
    LevelJson root = LevelJson::object();
    for (auto& [k, v] : levels) root[k] = v;
    return root.dump();
}

// A small tolerance on each axis, for values that have been through float transforms and
// rotations.
void expectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

}  // namespace

// A headless engine whose built-in level file is written by the test; the board's pictures come
// from the source tree.
class Loader : public ::testing::Test {
  protected:
    // Declared before the engine and so destroyed after it: the folder outlives the engine that
    // works in it.
    testing_support::TempDir dir;
    fs::path levelFile;
    // Held by pointer because the engine can only be built in SetUp, once its options know the
    // temporary folders.
    std::unique_ptr<engine::Engine> e;

    // The order matters: the assets folder is made first, the options are pointed at it, and only
    // then is the engine built from them and given its scenes.
    void SetUp() override {
        fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
        levelFile = assets / "Resources" / "Json" / "save.json";
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = assets;
        e = std::make_unique<engine::Engine>(o);
        RegisterGameScenes(*e);
        // A scene that builds nothing, under the name the loader goes to after a bad level, so
        // those tests need no real level selection.
        e->scenes().add("LevelScene", 1, [](engine::Engine&) {});
    }

    // The assertion leaves only this helper when it fails; the calling test is marked as failed
    // but runs on.
    void writeLevels(const std::string& text) { ASSERT_TRUE(engine::writeFileAtomically(levelFile, text)); }

    // Opens the play scene on a level and runs its first frame, in which the loader starts.
    JsonSet_& play(int level, const std::function<void(JsonSet_&)>& before = {}) {
        // The selected level is a static value shared by all tests in the process, so it is set on
        // each call, before the scene is built.
        LevelSelector::SELECTED_LEVEL = level;
        e->loadSceneNow("PlayScene");
        auto* loader = e->findObjectOfType<JsonSet_>();
        // This is the moment between building the scene and the loader's start: the place to
        // change the tile palette, switch off loadOnStart or still the obstacles.
        if (before) before(*loader);
        e->frame();
        return *loader;
    }

    // Finds the maps by the start of their names, "TileMap " with the space. Objects already
    // marked for destruction are passed over, so a map that is on its way out does not count as
    // built.
    std::vector<engine::GameObject*> tileMaps() const {
        std::vector<engine::GameObject*> out;
        for (auto* o : e->allObjects())
            if (o->name().rfind("TileMap ", 0) == 0 && !o->destroyRequested()) out.push_back(o);
        return out;
    }
    // Both tests are needed: "(Clone)" leaves out the obstacle templates of the scene, and the tag
    // leaves out clones of other things.
    std::vector<engine::GameObject*> obstacleClones() const {
        std::vector<engine::GameObject*> out;
        for (auto* o : e->allObjects())
            if (o->name().find("(Clone)") != std::string::npos && o->tag().rfind("Obstacle_", 0) == 0)
                out.push_back(o);
        return out;
    }
    // For tags that the open scene is known to hold; the result is used without a check.
    engine::GameObject& tagged(const char* tag) const { return *e->findWithTag(tag); }
};

TEST_F(Loader, TilesAreChosenByNameAndPlacedInTruncatedCells) {
    LevelData d = room();
    d.tileMaps[0].tiles.push_back({{2, -1, 0}, "Tile_Blue"});  // what [2.9,-1.7,0] reads as
    d.tileMaps[0].tiles.push_back({{3, 3, 0}, "Tile_Nowhere"});
    d.tileMaps[0].tiles.push_back({{0, 0, 0}, std::nullopt});  // empties the frame's corner again
    LevelJson entry = entryOf(d);
    // Write the truncated cell as the fractional text a hand-made file may hold.
    auto& list = entry.begin().value().begin().value().begin().value();
    // Three tiles were appended to the room's 32, so index 35 - 3 = 32 is the first of them, the
    // one meant for cell (2,-1).
    std::next(list.begin(), static_cast<std::ptrdiff_t>(d.tileMaps[0].tiles.size() - 3))
        .value()["Position"] = {2.9, -1.7, 0};
    writeLevels(fileOf({{"Level4", entry}}));

    // Two tiles share one name and differ only as objects, so comparing pointers below shows which
    // of them was chosen.
    auto first = std::make_shared<engine::Tile>(engine::Tile{"Tile_Blue", nullptr});
    auto second = std::make_shared<engine::Tile>(engine::Tile{"Tile_Blue", nullptr});
    // Put in front of the palette, before the loader starts. The first tile with a matching name
    // is the one that must be used.
    play(4, [&](JsonSet_& l) { l.tiles__.insert(l.tiles__.begin(), {first, second}); });
    auto maps = tileMaps();
    ASSERT_EQ(maps.size(), 1u);
    auto* map = maps[0]->getComponent<engine::Tilemap>();
    EXPECT_EQ(map->getTile({2, -1, 0}), first);
    // A name that no tile in the palette has leaves its cell empty. The rest of the level is still
    // built, as the log check at the end confirms.
    EXPECT_EQ(map->getTile({3, 3, 0}), nullptr);
    // Tiles are applied in file order: the room's frame filled this corner, and the later entry
    // without a name emptied it.
    EXPECT_FALSE(map->hasTile({0, 0, 0}));
    ASSERT_NE(map->getTile({1, 0, 0}), nullptr);
    EXPECT_EQ(map->getTile({1, 0, 0})->name, "Tile_Stone");
    // One cell more than the room, and its corner emptied again.
    EXPECT_EQ(map->tileCount(), room().tileMaps[0].tiles.size());
    EXPECT_FALSE(e->log().contains("cannot be loaded"));
}

TEST_F(Loader, TileMapsAreNamedInFileOrderWithCollidersUnderTheGrid) {
    LevelData d = room();
    d.tileMaps.push_back({{{{2, 4, 0}, "Tile_Blue"}, {{3, 4, 0}, "Tile_Blue"}}});
    d.tileMaps.push_back({{{{5, 6, 0}, "Tile_Red"}}});
    // The file holds another board as "Level1", so three maps can only come from the entry that
    // was selected.
    writeLevels(fileOf({{"Level1", entryOf(room())}, {"Level2", entryOf(d)}}));
    auto& loader = play(2);
    auto maps = tileMaps();
    ASSERT_EQ(maps.size(), 3u);
    // The maps have 32, 2 and 1 tiles, so maps built in the wrong order would show.
    const size_t counts[] = {d.tileMaps[0].tiles.size(), 2, 1};
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(maps[j]->name(), "TileMap " + std::to_string(j + 1));
        // The loader sits on the grid object itself, which is why the maps become its children.
        EXPECT_EQ(maps[j]->parent(), &loader.gameObject());
        EXPECT_TRUE(maps[j]->activeInHierarchy());
        EXPECT_EQ(maps[j]->getComponent<engine::Tilemap>()->tileCount(), counts[j]) << maps[j]->name();
        auto* collider = maps[j]->getComponent<engine::TilemapCollider2D>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->inSimulation());
    }
    EXPECT_EQ(loader.sceneName_, "Level2");
    // Loading does not fill this list. It is what Capture works from, so a test that loads and
    // then captures has to fill it by hand.
    EXPECT_TRUE(loader.allTileMaps.empty());
}

// One tile of another kind is enough to make a map an ordinary one: the second map is all speed
// pads and gets the tag "Aimer", while the third mixes a pad with "Tile_Red" and stays untagged.
TEST_F(Loader, TileMapsOfSpeedPadsAloneAreSpeedPads) {
    LevelData d = room();
    d.tileMaps.push_back({{{{2, 4, 0}, "SpeedPad"}, {{3, 4, 0}, "SpeedPad"}}});
    d.tileMaps.push_back({{{{5, 6, 0}, "SpeedPad"}, {{5, 7, 0}, "Tile_Red"}}});
    writeLevels(fileOf({{"Level3", entryOf(d)}}));
    play(3);
    auto maps = tileMaps();
    ASSERT_EQ(maps.size(), 3u);
    const char* tags[] = {"Untagged", "Aimer", "Untagged"};
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(maps[j]->tag(), tags[j]) << maps[j]->name();
    auto* pad = maps[1]->getComponent<engine::Tilemap>()->getTile({2, 4, 0}).get();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->name, "SpeedPad");
    // The pad must have a picture as well as a name.
    EXPECT_NE(pad->sprite, nullptr);
}

TEST_F(Loader, PiecesObstaclesCameraAndGridTakeTheirPlaces) {
    LevelData d = room();
    d.obstacles[0] = {{1.5f, -2, 90}};
    d.obstacles[1] = {{2, 3, 0}, {5, 6, 30}};
    d.gridPosition = {-3, -4.5f, 0};
    d.gridRotation = {0, 0, 10};
    d.gridScale = {0.8f, 0.8f, 1};
    d.cameraSize = 9.5f;
    // Keys at positions 3 and 4 do not matter.
    LevelJson entry = entryOf(d);
    // Rebuilt in the old order under two new names, so that only the keys change and the positions
    // stay.
    LevelJson renamed = LevelJson::object();
    for (auto& [k, v] : piecesOf(entry).items())
        renamed[k == "ObstacleArr" ? "Lists" : (k == "CameraSize" ? "Size" : k)] = v;
    piecesOf(entry) = renamed;
    writeLevels(fileOf({{"Level5", entry}}));
    // The value is static and may still hold the size of an earlier load. Cleared here, the 9.5
    // found later can only come from this one.
    JsonSet_::_CameraSize = 0;
    auto& loader = play(5);

    expectNear(tagged("Striker").transform().position(), d.strikerPosition, "striker");
    // The pocket is the object tagged "Player", and it takes the target position.
    expectNear(tagged("Player").transform().position(), d.targetPosition, "pocket");
    expectNear(tagged("Coin").transform().position(), d.coinPosition, "coin");

    auto clones = obstacleClones();
    ASSERT_EQ(clones.size(), 3u);
    // List 0 is rebuilt from rightObstacle, list 1 from leftObstacle, in file order.
    EXPECT_EQ(clones[0]->tag(), loader.rightObstacle->tag());
    EXPECT_EQ(clones[1]->tag(), loader.leftObstacle->tag());
    EXPECT_EQ(clones[2]->tag(), loader.leftObstacle->tag());
    // An obstacle entry is x, y and a rotation in degrees about z, so [1.5,-2,90] stands at
    // (1.5,-2) with a quarter turn.
    const engine::Vec3 at[] = {{1.5f, -2, 0}, {2, 3, 0}, {5, 6, 0}};
    const float turn[] = {90, 0, 30};
    for (size_t i = 0; i < 3; ++i) {
        // Obstacles have no parent, so the grid's scale, turn and shift do not apply to them and
        // their positions are world positions.
        EXPECT_EQ(clones[i]->parent(), nullptr);
        EXPECT_TRUE(clones[i]->activeInHierarchy());
        expectNear(clones[i]->transform().position(), at[i], "obstacle");
        expectNear(clones[i]->transform().eulerAngles(), {0, 0, turn[i]}, "obstacle rotation");
    }
    // The template stays switched off; only its clones are active.
    EXPECT_FALSE(loader.rightObstacle->activeSelf());

    EXPECT_EQ(tagged("MainCamera").getComponent<engine::Camera>()->orthographicSize(), 9.5f);
    // The size is also kept in the static value, beside the camera itself.
    EXPECT_EQ(JsonSet_::_CameraSize, 9.5f);

    auto& grid = loader.transform();
    expectNear(grid.localScale(), d.gridScale, "grid scale");
    expectNear(grid.eulerAngles(), d.gridRotation, "grid rotation");
    expectNear(grid.position(), d.gridPosition, "grid position");
    // The tile maps move with the grid: a cell's centre is the grid's placement of its local centre.
    auto* map = tileMaps()[0]->getComponent<engine::Tilemap>();
    // The centre (1.5,0.5) is scaled by 0.8 to (1.2,0.4), turned by 10 degrees to about
    // (1.112,0.602) and moved by (-3,-4.5), which gives about (-1.888,-3.898).
    engine::Vec3 expected =
        engine::Mat4::trs(d.gridPosition, engine::Quat::euler(d.gridRotation), d.gridScale)
            .transformPoint({1.5f, 0.5f, 0});
    expectNear(map->cellCenterWorld({1, 0, 0}), expected, "cell (1,0) in the world");
}

// The one obstacle in list 0 carries the tag "Obstacle_Left", although its template is called
// rightObstacle. The counts of 0 and 1 also show that the inactive templates are not found by tag.
TEST_F(Loader, EmptyObstacleListsSpawnNothing) {
    LevelData d = room();
    d.obstacles[0] = {{3, 3, 0}};
    writeLevels(fileOf({{"Level1", entryOf(d)}}));
    play(1);
    auto clones = obstacleClones();
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_EQ(e->findAllWithTag("Obstacle_Right").size(), 0u);
    EXPECT_EQ(e->findAllWithTag("Obstacle_Left").size(), 1u);
}

TEST_F(Loader, StartStoresTheLevelAndTheTrailLeavesNoStreak) {
    writeLevels(fileOf({{"Level3", entryOf(room())}}));
    // Another level is stored first, so the 3 found afterwards must have been written by start().
    e->prefs().setInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
    LevelSelector::SELECTED_LEVEL = 3;
    e->loadSceneNow("PlayScene");
    auto* loader = e->findObjectOfType<JsonSet_>();
    // Switched off before the first frame, so the frames below pass without a level being loaded.
    loader->loadOnStart = false;
    // Let the trail record the striker moving about before the level puts it in place.
    auto& striker = tagged("Striker");
    auto* trail = striker.getComponent<engine::TrailRenderer>();
    // Moves the striker from x = -3 to x = 1, one unit a frame, which gives the trail points to
    // record.
    for (int i = 0; i < 5; ++i) {
        striker.transform().setPosition({-3.0f + static_cast<float>(i), 0, 0});
        e->frame();
    }
    ASSERT_GT(trail->positionCount(), 0);
    // The count is noted so that the check below can tell a value written out from one that was
    // merely set.
    int saves = e->prefs().saveCount();
    loader->loadOnStart = true;
    // Called by hand between two frames, so the trail can be looked at before the next frame adds
    // a point to it.
    loader->start();
    EXPECT_EQ(e->prefs().getInt(PrefsHandler::LAST_PLAYER_LEVEL), 3);
    EXPECT_GT(e->prefs().saveCount(), saves);
    // The old points must be gone while the trail goes on emitting; a trail that was merely
    // switched off would fail here.
    EXPECT_TRUE(trail->emitting());
    EXPECT_EQ(trail->positionCount(), 0);
    e->frame();
    EXPECT_EQ(trail->positionCount(), 1);  // the trail starts afresh at the start position
    expectNear(trail->getPosition(0), room().strikerPosition, "first trail point");
}

TEST_F(Loader, BadLevelsBuildNothingAndGoBackToTheLevelSelection) {
    // Puts a sound "Level1" beside the damaged "Level2". The extra obstacle is there so that a
    // level built halfway would leave a clone to be found.
    auto damaged = [](const std::function<void(LevelJson&)>& damage) {
        LevelData d = room();
        d.obstacles[1] = {{3, 3, 0}};
        LevelJson entry = entryOf(d);
        damage(entry);
        return fileOf({{"Level1", entryOf(room())}, {"Level2", entry}});
    };
    // An empty file text stands for no file at all, and the problem is a fragment of the logged
    // line.
    struct Case {
        const char* what;
        std::string file;
        int level;
        const char* problem;
    };
    // Byte numbers count from 1. In the deeply nested text, {"Level1": takes 10 bytes and is the
    // first level of nesting, so the 16th bracket, byte 26, opens level 17. In the UTF-8 case, C3
    // at byte 15 asks for a continuation byte and 28 at byte 16 is none. The damage there lies in
    // "Level2", yet "Level1" is refused with it.
    const Case cases[] = {
        {"no entry", fileOf({{"Level1", entryOf(room())}}), 9, "the level file has no entry \"Level9\""},
        {"selected level 0", fileOf({{"Level1", entryOf(room())}}), 0, "no entry \"Level0\""},
        {"no pieces part", damaged([](LevelJson& x) { x.erase(std::next(x.begin(), 1).key()); }), 2,
         "the entry has no member 1 (the pieces part)"},
        {"pieces part cut short", damaged([](LevelJson& x) {
             // Members 0 to 3 stay, so the camera size at position 4 is the first one missing.
             auto& p = piecesOf(x);
             while (p.size() > 4) p.erase(std::next(p.begin(), 4).key());
         }),
         2, "no member 4 (the camera size)"},
        {"camera size 0", damaged([](LevelJson& x) { piecesOf(x)["CameraSize"] = 0; }), 2,
         "the camera size is 0"},
        {"camera size 1e9", damaged([](LevelJson& x) { piecesOf(x)["CameraSize"] = 1e9; }), 2,
         "camera size is 1e+09"},
        {"grid scale 0", damaged([](LevelJson& x) {
             piecesOf(x)["GridScale"] = {0, 0, 0};
         }),
         2, "\"GridScale\" is [0,0,0]"},
        {"striker far away", damaged([](LevelJson& x) {
             // The piece is out of range on y alone, and the message has to name that axis.
             piecesOf(x)["StrikerPosition"] = {0, -1e12, 0};
         }),
         2, "\"StrikerPosition\" y is -1e+12"},
        {"not JSON", R"({"Level1": {"a": [1, 2}})", 1, "the level file is not valid JSON at byte 23"},
        {"nested 100000 deep", R"({"Level1":)" + std::string(100000, '[') + std::string(100000, ']') + "}", 1,
         "the level file is nested deeper than 16 levels (at byte 26, line 1, column 26)"},
        {"invalid UTF-8 in another level",
         fileOf({{"Level1", entryOf(room())}}).insert(1, "\"Level2\":\"caf\xC3\x28\","), 1,
         "the level file is not valid JSON at byte 16 (line 1, column 16): syntax error while parsing value "
         "- "
         "invalid string: ill-formed UTF-8 byte; last read: '\"caf\xEF\xBF\xBD('"},
        {"no level file", "", 1, "the level file Json/save is missing"},
    };
    // One engine runs through all the cases, so whatever a case checks is reset at its start.
    for (const auto& c : cases) {
        if (c.file.empty())
            fs::remove(levelFile);
        else
            writeLevels(c.file);
        e->log().clear();
        // A size that no level here uses. Finding it unchanged after the load shows that the bad
        // level did not get as far as storing its own.
        JsonSet_::_CameraSize = 4.25f;
        // Load by hand between frames, so that the board can be seen before the scene changes.
        auto& loader = play(c.level, [](JsonSet_& l) { l.loadOnStart = false; });
        // Load() is called directly here, so the name of the level to load is set by hand first.
        loader.sceneName_ = "Level" + std::to_string(c.level);
        loader.Load();
        // Counts the error lines as well as keeping the text: a bad level must be reported once,
        // not once for each thing wrong with it.
        int errors = 0;
        std::string line;
        for (auto& l : e->log().lines())
            if (l.kind == engine::LogKind::Error && l.text.find("cannot be loaded") != std::string::npos) {
                ++errors;
                line = l.text;
            }
        EXPECT_EQ(errors, 1) << c.what;
        EXPECT_NE(line.find("Level \"Level" + std::to_string(c.level) + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << c.what << ": " << line;
        EXPECT_TRUE(tileMaps().empty()) << c.what;
        EXPECT_TRUE(obstacleClones().empty()) << c.what;
        EXPECT_EQ(JsonSet_::_CameraSize, 4.25f) << c.what;
        // 8.0 and the striker's (0,-4,0) are the board as the scene builds it, so a refused level
        // has moved neither the camera nor the pieces.
        EXPECT_EQ(tagged("MainCamera").getComponent<engine::Camera>()->orthographicSize(), 8.0f) << c.what;
        EXPECT_EQ(tagged("Striker").transform().position(), (engine::Vec3{0, -4, 0})) << c.what;
        // The change of scene is only asked for at this point and takes place in the next frame,
        // which is why the untouched board could be checked above.
        EXPECT_TRUE(e->sceneLoadPending()) << c.what;
        e->frame();
        EXPECT_EQ(e->activeSceneName(), "LevelScene") << c.what;
    }
}

// Save ----------------------------------------------------------------------------------------

class Saving : public Loader {
  protected:
    // An editor scene "Level<N>": the board without loading on start.
    JsonSet_& openEditorScene(int level) {
        // Registers a scene for the level on the spot, named after the entry that saving from it
        // writes, and turns loading off before the first frame, in which the loader starts.
        e->scenes().add("Level" + std::to_string(level), -1, [](engine::Engine& engine) {
            auto board = BuildPlayBoard(engine);
            board.loader->loadOnStart = false;
        });
        e->loadSceneNow("Level" + std::to_string(level));
        e->frame();
        auto& l = *e->findObjectOfType<JsonSet_>();
        // Sends saving to the temporary file that writeLevels and readFile use.
        l.authoringFile = levelFile;
        return l;
    }

    // Paints a board by hand as the editor does.
    void paint(JsonSet_& l) {
        // Makes two maps of seven tiles each. Both get a row of six, at y = 0 and y = 3, and one
        // tile more, at (0,1) in the first map and (1,0) in the second. That last tile lies below
        // the second map's row although it is painted after it, so the order of painting is not
        // the order of cells.
        for (int m = 0; m < 2; ++m) {
            auto& clone =
                e->instantiate(l.Tilemap_->gameObject(), {}, engine::Quat::identity(), &l.gameObject());
            clone.setActive(true);
            auto* map = clone.getComponent<engine::Tilemap>();
            for (int x = 0; x < 6; ++x) map->setTile({x, m * 3, 0}, l.tiles__[static_cast<size_t>(m)]);
            map->setTile({m, 1 - m, 0}, l.tiles__[3]);
            // Capture takes the maps from this list, so a map that is not entered here would not
            // be saved.
            l.allTileMaps.push_back(map->refAs<engine::Tilemap>());
        }
        tagged("Striker").transform().setPosition({1.25f, -2, 0});
        tagged("Player").transform().setPosition({2, 5.5f, 0});
        tagged("Coin").transform().setPosition({-1, 1.1f, 0});
        // The clone of rightObstacle is called left because it carries the tag "Obstacle_Left",
        // the same crossing as in the loader. It is saved in list 0.
        auto& left = e->instantiate(*l.rightObstacle, engine::Vec3{3, 1, 0}, engine::Quat::euler(0, 0, 45));
        left.setActive(true);
        auto& right = e->instantiate(*l.leftObstacle, engine::Vec3{-2, 0.5f, 0}, engine::Quat::identity());
        right.setActive(true);
        tagged("MainCamera").getComponent<engine::Camera>()->setOrthographicSize(7.5f);
        // The grid is the loader's own object, and its scale, turn and position are what the three
        // grid members of the entry hold.
        l.transform().setLocalScale({0.9f, 0.9f, 1});
        l.transform().setEulerAngles({0, 0, 90});
        l.transform().setPosition({-2.5f, -3, 0});
    }

    // Reading back through Parse also proves that the saved text is a valid level file. When it is
    // not, the failure is recorded and a null value returned.
    LevelJson readFile() {
        std::string text, error;
        EXPECT_TRUE(engine::readFile(levelFile, text));
        auto root = LevelFile::Parse(text, error);
        EXPECT_TRUE(root) << error;
        return root ? *root : LevelJson();
    }
};

TEST_F(Saving, SaveTwiceKeepsOneMemberInItsPlaceAndNewLevelsAppend) {
    // The level to be saved stands in the middle, so both a removal followed by an append and a
    // change of a neighbour would be noticed.
    writeLevels(
        fileOf({{"Level1", entryOf(room())}, {"Level2", entryOf(room())}, {"Level3", entryOf(room())}}));
    auto& l = openEditorScene(2);
    paint(l);
    l.Save();
    // The file is read between the two saves, to compare what the second one changed.
    LevelJson first = readFile();
    l.Save();
    LevelJson root = readFile();
    std::vector<std::string> keys;
    for (auto& [k, v] : root.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Level1", "Level2", "Level3"}));
    EXPECT_EQ(root["Level1"], first["Level1"]);
    // The same board, written with fresh names.
    EXPECT_NE(root["Level2"].begin().key(), first["Level2"].begin().key());
    // The generated names differ between the two saves, so the entries cannot be compared as JSON.
    // They are read as levels and their tiles counted.
    auto a = LevelFile::ReadEntry(first["Level2"]), b = LevelFile::ReadEntry(root["Level2"]);
    ASSERT_TRUE(a.data && b.data);
    EXPECT_EQ(a.data->tileCount(), b.data->tileCount());

    // The file has no "Level7" yet, so this save must add it behind the three others.
    auto& n = openEditorScene(7);
    paint(n);
    n.Save();
    keys.clear();
    LevelJson after = readFile();
    for (auto& [k, v] : after.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Level1", "Level2", "Level3", "Level7"}));

    std::string text;
    ASSERT_TRUE(engine::readFile(levelFile, text));
    // The whole file is written in the compact form, including the levels that this save did not
    // touch.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
}

TEST_F(Saving, SavedBoardIsWrittenInTheFormat) {
    auto& l = openEditorScene(1);
    paint(l);
    fs::remove(levelFile);  // no authoring file yet: a new root
    ASSERT_TRUE(l.SaveLevel());
    LevelJson root = readFile();
    ASSERT_EQ(root.size(), 1u);
    LevelJson& entry = root["Level1"];
    // The board part and the pieces part, in that order.
    ASSERT_EQ(entry.size(), 2u);
    LevelJson& pieces = piecesOf(entry);
    std::vector<std::string> keys;
    for (auto& [k, v] : pieces.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"StrikerPosition", "TargetPosition", "CoinPosition", "ObstacleArr",
                                        "CameraSize", "GridPosition", "GridRotation", "GridScale"}));
    // Compared as text, so the form of the numbers counts too: -2 without a fraction, and a turn
    // of 90 that must not come out as 89.99999.
    EXPECT_EQ(pieces["StrikerPosition"].dump(), "[1.25,-2,0]");
    EXPECT_EQ(pieces["CameraSize"].dump(), "7.5");
    EXPECT_EQ(pieces["GridRotation"].dump(), "[0,0,90]");
    EXPECT_EQ(pieces["GridScale"].dump(), "[0.9,0.9,1]");
    // Member 0 lists the "Obstacle_Left" objects, member 1 the "Obstacle_Right" ones.
    auto lists = pieces["ObstacleArr"];
    ASSERT_EQ(lists.size(), 2u);
    // The obstacle was painted at (3,1) with a turn of 45 degrees; z is not stored, and the turn
    // takes the third place.
    EXPECT_EQ(lists.begin().value().begin().value().dump(), "[3,1,45]");
    EXPECT_EQ(std::next(lists.begin(), 1).value().begin().value().dump(), "[-2,0.5,0]");
    // Tiles in the order of a walk with x fastest, then y: row 0 of map 1 after its cell (0,1).
    auto& map1 = entry.begin().value().begin().value().begin().value();
    std::vector<std::string> cells;
    for (auto& [k, t] : map1.items())
        cells.push_back(t["Position"].dump() + t["SpriteName"].get<std::string>());
    // The six cells of row 0 take indexes 0 to 5, and the single cell of row 1 comes last at index
    // 6.
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[0], "[0,0,0]Tile_Blue");
    EXPECT_EQ(cells[5], "[5,0,0]Tile_Blue");
    EXPECT_EQ(cells[6], "[0,1,0]Tile_Purple");
}

TEST_F(Saving, SaveThenLoadRebuildsTheSameBoard) {
    writeLevels(fileOf({{"Level1", entryOf(room())}}));
    // The file holds only "Level1", so the board loaded further down can only be the one saved
    // here.
    auto& l = openEditorScene(6);
    paint(l);
    // Taken from the painted board before saving, so the comparison covers both the writing and
    // the loading.
    auto before = l.Capture();
    ASSERT_TRUE(before);
    ASSERT_TRUE(l.SaveLevel());

    // The obstacles of the play scene start moving at once; here they stand where they were loaded.
    auto& loaded = play(6, [](JsonSet_& board) {
        // The templates are switched off before the loader starts, so the clones it makes of them
        // are switched off as well.
        for (auto* tpl : {board.rightObstacle.get(), board.leftObstacle.get()})
            tpl->getComponent<Obstacle>()->setEnabled(false);
    });
    ASSERT_FALSE(e->log().contains("cannot be loaded"));
    // A load leaves allTileMaps empty, so the maps are entered by hand. They must come in file
    // order, because they are compared one by one by index.
    for (auto* m : tileMaps())
        loaded.allTileMaps.push_back(m->getComponent<engine::Tilemap>()->refAs<engine::Tilemap>());
    auto after = loaded.Capture();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->tileMaps.size(), before->tileMaps.size());
    for (size_t j = 0; j < before->tileMaps.size(); ++j) {
        ASSERT_EQ(after->tileMaps[j].tiles.size(), before->tileMaps[j].tiles.size());
        for (size_t k = 0; k < before->tileMaps[j].tiles.size(); ++k) {
            // Capture lists the cells of a map in a fixed walk, so equal boards give the same tile
            // at the same index.
            EXPECT_EQ(after->tileMaps[j].tiles[k].cell, before->tileMaps[j].tiles[k].cell);
            EXPECT_EQ(after->tileMaps[j].tiles[k].spriteName, before->tileMaps[j].tiles[k].spriteName);
        }
    }
    expectNear(after->strikerPosition, before->strikerPosition, "striker");
    expectNear(after->targetPosition, before->targetPosition, "pocket");
    expectNear(after->coinPosition, before->coinPosition, "coin");
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(after->obstacles[i].size(), before->obstacles[i].size()) << "list " << i;
        for (size_t k = 0; k < before->obstacles[i].size(); ++k) {
            EXPECT_NEAR(after->obstacles[i][k].x, before->obstacles[i][k].x, 1e-4);
            EXPECT_NEAR(after->obstacles[i][k].y, before->obstacles[i][k].y, 1e-4);
            // The angle is in degrees and gets a wider tolerance than the positions, 1e-3 against
            // 1e-4.
            EXPECT_NEAR(after->obstacles[i][k].rotation, before->obstacles[i][k].rotation, 1e-3);
        }
    }
    EXPECT_EQ(after->cameraSize, before->cameraSize);
    expectNear(after->gridPosition, before->gridPosition, "grid position");
    expectNear(after->gridRotation, before->gridRotation, "grid rotation");
    expectNear(after->gridScale, before->gridScale, "grid scale");
}

// A file that cannot be parsed is not treated like a missing one. A missing file starts a new
// root, but doing that here would throw away whatever the damaged file still holds, so SaveLevel
// returns false and logs the reason.
TEST_F(Saving, DamagedAuthoringFileIsLeftAlone) {
    const std::string damaged = R"({"Level1": {"a": )";
    writeLevels(damaged);
    auto& l = openEditorScene(1);
    paint(l);
    EXPECT_FALSE(l.SaveLevel());
    std::string text;
    ASSERT_TRUE(engine::readFile(levelFile, text));
    EXPECT_EQ(text, damaged);
    EXPECT_TRUE(e->log().contains("nothing was written"));
}

TEST(InspectedValues, SelectedLevelIsSettableTheOthersReadOnly) {
    testing_support::TestEngine e;
    RegisterInspectedValues(*e);
    auto& in = e->exposed();
    // The last good value is 60, and the check after the refusals relies on it still being there.
    for (int good : {1, 12, 60}) {
        EXPECT_TRUE(in.set("SELECTED_LEVEL", good)) << good;
        EXPECT_EQ(LevelSelector::SELECTED_LEVEL, good);
        EXPECT_EQ(in.get("SELECTED_LEVEL"), good);
    }
    struct Refused {
        nlohmann::json value;
        const char* why;
    };
    // 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32; cut down to 32 bits, both would turn
    // into the valid level 1, so the range has to be checked on the full number. Likewise 2.5 is
    // refused and not cut to 2.
    for (const Refused& bad : {Refused{0, "there is no level 0; the levels are 1 to 60"},
                               Refused{-5, "there is no level -5; the levels are 1 to 60"},
                               Refused{61, "there is no level 61; the levels are 1 to 60"},
                               Refused{2147483647, "there is no level 2147483647"},
                               Refused{4294967297LL, "there is no level 4294967297"},
                               Refused{-4294967295LL, "there is no level -4294967295"},
                               Refused{"7", "a level is a whole number, not \"7\""},
                               Refused{2.5, "a level is a whole number"}, Refused{nullptr, "whole number"}}) {
        std::string why;
        EXPECT_FALSE(in.set("SELECTED_LEVEL", bad.value, &why)) << bad.value.dump();
        EXPECT_NE(why.find(bad.why), std::string::npos) << why;
    }
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 60) << "a refused value leaves the level as it was";
    EXPECT_EQ(in.get("numberOfLevels"), 60);
    std::string why;
    EXPECT_FALSE(in.set("numberOfLevels", 10, &why));
    EXPECT_EQ(why, "numberOfLevels is read-only");
    EXPECT_EQ(in.get("Enabled"), true);
    EXPECT_FALSE(in.set("Enabled", false));
    EXPECT_TRUE(in.has("_CameraSize"));
    // The selected level is static and outlives this engine, so it is put back to 0 for the tests
    // that follow.
    LevelSelector::SELECTED_LEVEL = 0;
}

// A stored level outside 1 to 60 is not moved to the nearest valid one: 61 reads as 1, not as 60.
TEST(StoredLastLevel, ALevelOutsideTheGameReadsAsOne) {
    testing_support::TestEngine e;
    struct Case {
        std::optional<int> stored;
        int read;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{1, 1}, Case{37, 37}, Case{60, 60}, Case{61, 1},
                          Case{999, 1}, Case{0, 1}, Case{-5, 1}, Case{2147483647, 1}}) {
        // No stored value means that the key is absent, so it is deleted; otherwise the value of
        // an earlier case would be read.
        if (c.stored)
            e->prefs().setInt(PrefsHandler::LAST_PLAYER_LEVEL, *c.stored);
        else
            e->prefs().deleteKey(PrefsHandler::LAST_PLAYER_LEVEL);
        EXPECT_EQ(LevelSelector::StoredLastLevel(e->prefs()), c.read) << c.stored.value_or(-1);
    }
    // The text would make a valid level if it were converted, but only a stored whole number
    // counts.
    e->prefs().setString(PrefsHandler::LAST_PLAYER_LEVEL, "7");
    EXPECT_EQ(LevelSelector::StoredLastLevel(e->prefs()), 1) << "a text is no level";
}
