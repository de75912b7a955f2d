// A screenshot of a small play-like scene (tile map, pieces, a canvas with a panel and a label),
// read back from the PNG and checked by sampling colours, never against a stored picture.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/Tilemap.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

using namespace render_test;

namespace {

const Color kBackground = Color::bytes(15, 25, 35);
const Color kWall = Color::bytes(120, 60, 30);
const Color kPanel = Color::bytes(40, 120, 200);

engine::RectTransform& element(engine::Engine& e, engine::GameObject& parent, const char* name,
                               engine::ScreenRect r) {
    auto& rt = e.createObject(name, &parent).addComponent<engine::RectTransform>();
    rt.placeInParent(r);
    return rt;
}

TEST(SceneShotTest, PiecesTilesAndCanvasShowWhereTheyBelong) {
    testing_support::TestEngine e;
    addCamera(*e, 9.6f, {}, kBackground);  // 100 px per unit, world origin at the screen's centre

    // A wall of 5 cells along the bottom, from world (-2.5, -4) to (2.5, -3).
    auto& grid = e->createObject("Grid");
    grid.transform().setPosition({-2.5f, -4, 0});
    auto& tiles = e->createObject("TileMap 1", &grid);
    auto& map = tiles.addComponent<engine::Tilemap>();
    tiles.addComponent<engine::TilemapRenderer>();
    auto wall = std::make_shared<engine::Tile>(engine::Tile{"Wall", solidSprite(kWall, 50)});
    wall->sprite->pixelsPerUnit = 50;
    for (int x = 0; x < 5; ++x) map.setTile({x, 0, 0}, wall);

    // The striker from the built-in pictures, and a coin drawn above it.
    auto striker = loadSprite(*e, "Sprites/Pieces/Striker", 77);
    ASSERT_NE(striker, nullptr);
    addSprite(*e, striker, {0, -1, 0}, 1, "Striker");
    addSprite(*e, solidSprite(Color::yellow(), 60), {2, 2, 0}, 2, "Coin");

    // A canvas with a panel across the top and a label on it.
    auto& canvas = e->createObject("UIScreen");
    canvas.addComponent<engine::Canvas>();
    auto& panel = element(*e, canvas, "Panel", {0, 1720, 1080, 200});
    panel.gameObject().addComponent<engine::Image>().setColor(kPanel);
    auto& label = element(*e, panel.gameObject(), "MovesCountTxt", {40, 40, 600, 120})
                      .gameObject()
                      .addComponent<engine::Label>();
    label.setText("Moves: 1");
    label.setFontSize(80);
    label.setColor(Color::white());
    e->frame();

    auto file = e.dir.path() / "scene.png";
    std::string error;
    ASSERT_TRUE(e->require<engine::Renderer>().saveScreenshot(file, &error)) << error;
    engine::SurfacePtr png(IMG_Load(file.string().c_str()));
    ASSERT_NE(png, nullptr);
    engine::Texture shot(std::move(png));
    auto world = [&](float x, float y) {
        return shot.getPixel(static_cast<int>(540 + x * 100), static_cast<int>(960 - y * 100));
    };
    auto screen = [&](int x, int y) { return shot.getPixel(x, 1919 - y); };

    EXPECT_TRUE(near(world(-2.4f, -3.5f), kWall));
    EXPECT_TRUE(near(world(2.4f, -3.5f), kWall));
    EXPECT_TRUE(near(world(2.6f, -3.5f), kBackground));
    EXPECT_TRUE(near(world(0, -2.5f), kBackground));
    EXPECT_TRUE(near(world(0, -1), striker->texture->getPixel(38, 38).withAlpha(1), 6.0f / 255));
    EXPECT_TRUE(near(world(2, 2), Color::yellow()));
    EXPECT_TRUE(near(world(2.35f, 2), kBackground));
    EXPECT_TRUE(near(screen(900, 1820), kPanel));
    // The label's text: light ink inside its rectangle on the panel, none to its right.
    int ink = 0, stray = 0;
    for (int y = 1760; y < 1880; y += 2) {
        for (int x = 40; x < 640; x += 2) ink += screen(x, y).r > 0.9f && screen(x, y).b > 0.9f;
        for (int x = 700; x < 1080; x += 2) stray += screen(x, y).r > 0.9f;
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(stray, 0);
}

}  // namespace
