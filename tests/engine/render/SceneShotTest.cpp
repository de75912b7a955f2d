// A screenshot of a small play-like scene (tile map, pieces, a canvas with a panel and a label),
// read back from the PNG and checked by sampling colours, never against a stored picture.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// A bar of 80x20 pixels: its left half red, its right half blue, a green band along its top. Turned
// (and mirrored) on the board, it must show turned, never squeezed into its upright box. The cases
// turn it a quarter either way, half and three quarters, mirrored, through a turned parent, slanted,
// and (alone on the screen) at a size too large for a ready-made turned copy.
struct TurnCase {
    const char* name;
    float degrees;     // the sprite's own turn about z
    float parentTurn;  // and its parent's
    bool flipX;
    float scale;
};

const Color kRed = Color::bytes(220, 30, 30), kBlue = Color::bytes(30, 60, 220),
            kGreen = Color::bytes(30, 200, 60);

std::shared_ptr<engine::Sprite> barSprite() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            SDL_Color b = (y < 5 ? kGreen : x < 40 ? kRed : kBlue).toSdl();
            rgba.insert(rgba.end(), {b.r, b.g, b.b, 255});
        }
    return engine::Sprite::create(engine::Texture::fromRgba(80, 20, rgba, "Bar"), "Bar");
}

void addBar(engine::Engine& e, const std::shared_ptr<engine::Sprite>& bar, const TurnCase& c, Vec2 at) {
    auto& holder = e.createObject(std::string("Holder ") + c.name);
    holder.transform().setPosition({at.x, at.y, 0});
    holder.transform().setEulerAngles({0, 0, c.parentTurn});
    auto& r = addSprite(e, bar, {}, 0, c.name);
    r.gameObject().setParent(&holder, false);
    r.gameObject().transform().setLocalEulerAngles({0, 0, c.degrees});
    r.gameObject().transform().setLocalScale({c.scale, c.scale, 1});
    r.setFlipX(c.flipX);
}

engine::Texture screenshot(testing_support::TestEngine& e) {
    auto file = e.dir.path() / "turned.png";
    std::string error;
    EXPECT_TRUE(e->require<engine::Renderer>().saveScreenshot(file, &error)) << error;
    engine::SurfacePtr png(IMG_Load(file.string().c_str()));
    EXPECT_NE(png, nullptr);
    return engine::Texture(std::move(png));
}

/// Samples the picture of a bar placed at `centre` (world units; 100 px per unit, origin at the
/// screen's centre) for its colours where they belong and the background around it.
void checkBar(const engine::Texture& shot, const TurnCase& c, Vec2 centre) {
    SCOPED_TRACE(c.name);
    // A point of the bar's own picture (units from its centre, before the mirror) on the screen,
    // or nothing when it lies off the screen.
    const float turn = (c.degrees + c.parentTurn) * engine::kDeg2Rad;
    auto at = [&](float u, float v) -> std::optional<Color> {
        u *= (c.flipX ? -1.0f : 1.0f) * c.scale;
        v *= c.scale;
        const float x = centre.x + u * std::cos(turn) - v * std::sin(turn);
        const float y = centre.y + u * std::sin(turn) + v * std::cos(turn);
        const long px = std::lround(540 + x * 100), py = std::lround(960 - y * 100);
        if (px < 0 || py < 0 || px >= 1080 || py >= 1920) return std::nullopt;
        return shot.getPixel(static_cast<int>(px), static_cast<int>(py));
    };
    auto expect = [&](float u, float v, Color want, const char* what) {
        auto got = at(u, v);
        ASSERT_TRUE(got) << what << " lies on the screen";
        EXPECT_TRUE(near(*got, want)) << what;
    };
    expect(-0.1f, -0.03f, kRed, "the left half");
    expect(0.1f, -0.03f, kBlue, "the right half");
    expect(-0.1f, 0.08f, kGreen, "the top band over the left half");
    expect(0.1f, 0.08f, kGreen, "the top band over the right half");
    for (auto [u, v] :
         {std::pair{0.0f, -0.2f}, std::pair{0.0f, 0.2f}, std::pair{0.5f, 0.0f}, std::pair{-0.5f, 0.0f}}) {
        if (auto got = at(u, v)) {
            EXPECT_TRUE(near(*got, kBackground)) << "nothing outside the bar at " << u << ", " << v;
        }
    }
}

TEST(TurnedSprite, ShowsTurnedInThePicture) {
    const TurnCase cases[] = {
        {"Upright", 0, 0, false, 1},
        {"QuarterLeft", 90, 0, false, 1},
        {"QuarterRight", -90, 0, false, 1},
        {"Half", 180, 0, false, 1},
        {"ThreeQuarters", 270, 0, false, 1},
        {"UprightMirrored", 0, 0, true, 1},
        {"QuarterMirrored", 90, 0, true, 1},
        {"QuarterRightMirrored", -90, 0, true, 1},
        {"ThroughTurnedParent", 30, 60, false, 2},
        {"Slanted", 35, 0, false, 2},
    };
    testing_support::TestEngine e;
    addCamera(*e, 9.6f, {}, kBackground);
    auto bar = barSprite();
    ASSERT_NE(bar, nullptr);
    // Two columns of five, far enough apart that no bar reaches another's samples.
    auto place = [](size_t i) {
        return Vec2{i % 2 ? 2.5f : -2.5f, -7.2f + 3.6f * static_cast<float>(i / 2)};
    };
    for (size_t i = 0; i < std::size(cases); ++i) addBar(*e, bar, cases[i], place(i));
    e->frame();
    engine::Texture shot = screenshot(e);
    for (size_t i = 0; i < std::size(cases); ++i) checkBar(shot, cases[i], place(i));
}

TEST(TurnedSprite, ShowsTurnedWhenTooLargeForATurnedCopy) {
    const TurnCase big{"QuarterAcrossTheScreen", 90, 0, false, 52};  // 1040 x 4160 pixels
    testing_support::TestEngine e;
    addCamera(*e, 9.6f, {}, kBackground);
    auto bar = barSprite();
    ASSERT_NE(bar, nullptr);
    addBar(*e, bar, big, {});
    e->frame();
    checkBar(screenshot(e), big, {});
}

}  // namespace
