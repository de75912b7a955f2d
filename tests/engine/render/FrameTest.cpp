// Frames drawn offscreen with the software renderer, checked by sampling pixel colours: sprites,
// sorting, tile maps, lines, particles, screen passes, and screenshots saved as PNG.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>

#include "RenderFixtures.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/Tilemap.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"

using namespace render_test;
using engine::Renderer;

namespace {

const Color kBackground = Color::bytes(20, 40, 60);

class FrameTest : public ::testing::Test {
  protected:
    testing_support::TestEngine e;
    Renderer& renderer = e->require<Renderer>();

    void SetUp() override {
        addCamera(*e, 9.6f, {}, kBackground);  // 100 px per unit, world (0,0) at screen (540, 960)
    }
    /// Colour at a world point after drawing a frame.
    Color at(Vec2 world) {
        renderer.renderOffscreen();
        return screenPixel(renderer, {540 + world.x * 100, 960 + world.y * 100});
    }
};

TEST_F(FrameTest, SpriteCoversItsSizeAtItsPlace) {
    addSprite(*e, solidSprite(Color::red()), {1, 2, 0});  // 1x1 unit around (1, 2)
    EXPECT_TRUE(near(at({1, 2}), Color::red()));
    EXPECT_TRUE(near(at({1.45f, 2.45f}), Color::red()));
    EXPECT_TRUE(near(at({1.55f, 2}), kBackground));
    EXPECT_TRUE(near(at({1, 1.45f}), kBackground));
    EXPECT_TRUE(near(at({0, 0}), kBackground));
}

TEST_F(FrameTest, TransformScaleRotationAndPivotPlaceTheSprite) {
    auto sprite = solidSprite(Color::green(), 100);
    sprite->pivot = {0, 0};  // grows up and right from the object's position
    auto& r = addSprite(*e, sprite, {-3, -3, 0});
    r.transform().setLocalScale({2, 1, 1});
    EXPECT_TRUE(near(at({-1.1f, -2.5f}), Color::green()));
    EXPECT_TRUE(near(at({-3.1f, -2.5f}), kBackground));
    r.transform().setEulerAngles({0, 0, 90});  // now 2 units up, 1 to the left
    EXPECT_TRUE(near(at({-3.5f, -1.2f}), Color::green()));
    EXPECT_TRUE(near(at({-2.5f, -2.5f}), kBackground));
}

TEST_F(FrameTest, SortingLayerThenOrderDecideWhatIsOnTop) {
    renderer.setSortingLayers({"Background", "Default", "Foreground"});
    struct Case {
        const char* firstLayer;
        int firstOrder;
        const char* secondLayer;
        int secondOrder;
        bool firstOnTop;
    } cases[] = {
        {"Default", 5, "Default", 0, true},     {"Default", 0, "Default", 5, false},
        {"Foreground", -9, "Default", 9, true}, {"Background", 9, "Default", -9, false},
        {"Default", 1, "Default", 1, false},     // equal: the later one draws over
        {"NoSuchLayer", 1, "Default", 0, true},  // unknown layers draw as Default
    };
    for (const auto& c : cases) {
        auto& a = addSprite(*e, solidSprite(Color::red()), {0, 0, 0}, c.firstOrder, "First");
        a.setSortingLayerName(c.firstLayer);
        auto& b = addSprite(*e, solidSprite(Color::blue()), {0.2f, 0, 0}, c.secondOrder, "Second");
        b.setSortingLayerName(c.secondLayer);
        EXPECT_TRUE(near(at({0.1f, 0}), c.firstOnTop ? Color::red() : Color::blue()))
            << c.firstLayer << " " << c.firstOrder << " vs " << c.secondLayer << " " << c.secondOrder;
        e->destroy(a.gameObject());
        e->destroy(b.gameObject());
        e->frame();
    }
    EXPECT_TRUE(e->log().contains("Unknown sorting layer 'NoSuchLayer'"));
}

TEST_F(FrameTest, ColourTintsFlipsMirrorAndDisabledDrawsNothing) {
    // Left half red, right half green.
    auto tex = engine::Texture::solid(100, 100, Color::red());
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) tex->setPixel(x, y, Color::green());
    auto& r = addSprite(*e, engine::Sprite::create(tex, "Halves"), {0, 0, 0});
    EXPECT_TRUE(near(at({-0.25f, 0}), Color::red()));
    EXPECT_TRUE(near(at({0.25f, 0}), Color::green()));
    r.setFlipX(true);
    EXPECT_TRUE(near(at({-0.25f, 0}), Color::green()));
    EXPECT_TRUE(near(at({0.25f, 0}), Color::red()));
    r.setFlipX(false);
    r.setColor({1, 1, 1, 0.5f});
    EXPECT_TRUE(near(at({-0.25f, 0}), Color::lerp(kBackground, Color::red(), 0.5f), 3.0f / 255));
    r.setColor({0, 1, 1, 1});
    EXPECT_TRUE(near(at({0.25f, 0}), Color::green()));
    EXPECT_TRUE(near(at({-0.25f, 0}), Color::black()));
    r.setEnabled(false);
    EXPECT_TRUE(near(at({0.25f, 0}), kBackground));
}

TEST_F(FrameTest, EveryDrawingPathKeepsTransparencyAndSeesPixelChanges) {
    // Native size, stretched, turned and mirrored pictures go different ways through SDL.
    struct Case {
        const char* what;
        Vec3 scale;
        float angle;
        bool flip;
    } cases[] = {{"native", {1, 1, 1}, 0, false},
                 {"stretched", {1.6f, 1.6f, 1}, 0, false},
                 {"turned", {1, 1, 1}, 37, false},
                 {"mirrored", {1, 1, 1}, 0, true},
                 {"negative scale", {-1.3f, 1, 1}, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto tex = engine::Texture::solid(100, 100, Color::red());
        auto& r = addSprite(*e, engine::Sprite::create(tex, "Picture"), {0, 0, 0});
        r.transform().setLocalScale(c.scale);
        r.transform().setEulerAngles({0, 0, c.angle});
        r.setFlipX(c.flip);
        const Vec2 edge{0.4f * std::fabs(c.scale.x), 0};
        EXPECT_TRUE(near(at({0, 0}), Color::red()));
        EXPECT_TRUE(near(at(edge), Color::red()));
        // Now blue with a transparent 40x40 hole in the middle: the background shows through.
        std::vector<std::uint8_t> blue(100 * 100 * 4);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool hole = x >= 30 && x < 70 && y >= 30 && y < 70;
                blue[static_cast<size_t>((y * 100 + x) * 4 + 2)] = 255;
                blue[static_cast<size_t>((y * 100 + x) * 4 + 3)] = hole ? 0 : 255;
            }
        ASSERT_TRUE(tex->updateRgba(blue));
        EXPECT_TRUE(near(at({0, 0}), kBackground));
        EXPECT_TRUE(near(at(edge), Color::blue()));
        EXPECT_FALSE(tex->updateRgba(std::span(blue).first(16)));
        e->destroy(r.gameObject());
        e->frame();
    }
}

TEST_F(FrameTest, TileMapDrawsEachCellWithItsTileSprite) {
    auto& o = e->createObject("TileMap 1");
    o.transform().setPosition({-2, -1, 0});
    auto& map = o.addComponent<engine::Tilemap>();
    o.addComponent<engine::TilemapRenderer>();
    auto red = std::make_shared<engine::Tile>(engine::Tile{"Red", solidSprite(Color::red())});
    auto green = std::make_shared<engine::Tile>(engine::Tile{"Green", solidSprite(Color::green())});
    map.setTile({0, 0, 0}, red);
    map.setTile({3, 2, 0}, green);
    map.setTile({1, 0, 0}, green);
    // Cell (x, y) spans world (-2 + x .. -1 + x, -1 + y .. y).
    EXPECT_TRUE(near(at({-1.5f, -0.5f}), Color::red()));
    EXPECT_TRUE(near(at({-0.5f, -0.5f}), Color::green()));
    EXPECT_TRUE(near(at({1.5f, 1.5f}), Color::green()));
    EXPECT_TRUE(near(at({0.5f, -0.5f}), kBackground));
    map.setTile({0, 0, 0}, nullptr);
    EXPECT_TRUE(near(at({-1.5f, -0.5f}), kBackground));
}

TEST_F(FrameTest, ResourceTilesDrawTheirPicture) {
    auto& assets = e->require<engine::SpriteAssets>();
    auto stone = assets.sprite("Sprites/Tiles/Tile_Stone", 128);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->name, "Tile_Stone");
    EXPECT_FLOAT_EQ(stone->worldSize().x, 1);
    EXPECT_EQ(assets.sprite("Sprites/Tiles/Tile_Stone", 128), stone) << "cached";
    auto& o = e->createObject("TileMap 1");
    auto& map = o.addComponent<engine::Tilemap>();
    o.addComponent<engine::TilemapRenderer>();
    map.setTile({0, 0, 0}, std::make_shared<engine::Tile>(engine::Tile{"Tile_Stone", stone}));
    // The centre of the cell shows the centre of the picture.
    EXPECT_TRUE(near(at({0.5f, 0.5f}), stone->texture->getPixel(64, 64).withAlpha(1), 4.0f / 255));

    EXPECT_EQ(assets.sprite("Sprites/NoSuchThing"), nullptr);
    EXPECT_EQ(assets.texture("Sprites/NoSuchThing"), nullptr);
    int lines = 0;
    for (const auto& l : e->log().lines()) lines += l.text == "Sprite not found: Sprites/NoSuchThing";
    EXPECT_EQ(lines, 1);
}

TEST_F(FrameTest, LineRunsBetweenItsPointsWithItsWidth) {
    auto& o = e->createObject("Arrow");
    auto& line = o.addComponent<engine::LineRenderer>();
    line.setPositions({{-3, 1, 0}, {3, 1, 0}});
    line.setWidth(0.4f);
    line.setColor(Color::yellow());
    EXPECT_TRUE(near(at({0, 1}), Color::yellow()));
    EXPECT_TRUE(near(at({-2.9f, 1.15f}), Color::yellow()));
    EXPECT_TRUE(near(at({0, 1.3f}), kBackground));
    EXPECT_TRUE(near(at({3.2f, 1}), kBackground));
    line.setUseWorldSpace(false);
    o.transform().setPosition({0, -2, 0});  // local points now run along y = -1
    EXPECT_TRUE(near(at({0, -1}), Color::yellow()));
    EXPECT_TRUE(near(at({0, 1}), kBackground));
}

TEST_F(FrameTest, TrailDrawsBehindTheMovingObject) {
    auto& o = e->createObject("Striker");
    auto& trail = o.addComponent<engine::TrailRenderer>();
    trail.setTime(2);
    trail.setWidth(0.5f, 0.5f);
    trail.setMaterial(engine::Material::create("Trail_Red", Color::red()));
    for (int i = 0; i <= 30; ++i) {
        o.transform().setPosition({-3 + 0.2f * static_cast<float>(i), -4, 0});
        e->frame();
    }
    EXPECT_TRUE(near(at({-2, -4}), Color::red()));
    EXPECT_TRUE(near(at({2, -4}), Color::red()));
    EXPECT_TRUE(near(at({-2, -3.5f}), kBackground));
    EXPECT_TRUE(near(at({3.5f, -4}), kBackground));
}

TEST_F(FrameTest, ParticlesShowAroundTheirEmitterWithTheirColourOverLife) {
    auto& o = e->createObject("Burst");
    o.transform().setPosition({2, 3, 0});
    auto& ps = o.addComponent<engine::ParticleSystem>();
    ps.startSpeed = 0;
    ps.radius = 0;
    ps.startSize = 1;
    ps.startLifetime = 1;
    ps.bursts = {{0, 1}};
    ps.colorOverLifetime = engine::Gradient::linear(Color::red(), Color::blue());
    e->frame();
    Color early = at({2, 3});
    EXPECT_GT(early.r, 0.9f);
    EXPECT_TRUE(near(at({-2, 3}), kBackground));
    e->runSeconds(0.9);
    Color late = at({2, 3});
    EXPECT_GT(late.b, 0.8f);
    EXPECT_LT(late.r, 0.2f);
    e->runSeconds(0.2);
    EXPECT_TRUE(near(at({2, 3}), kBackground));
}

TEST_F(FrameTest, ScreenPassesDrawOverTheWorldInTheirOrder) {
    addSprite(*e, solidSprite(Color::red()), {0, 0, 0});  // world -0.5..0.5 on both axes
    // Screen rectangles: green over world -0.2..0.4, blue over world 0..1 (100 px per unit).
    int green = renderer.addScreenPass(20, [](engine::RenderContext& c) {
        c.fillRect({520, 940, 60, 60}, Color::green());
    });
    renderer.addScreenPass(10, [](engine::RenderContext& c) {
        c.fillRect({540, 960, 100, 100}, Color::blue());
    });
    EXPECT_TRUE(near(at({0.2f, 0.2f}), Color::green())) << "the higher order draws later";
    EXPECT_TRUE(near(at({-0.1f, -0.1f}), Color::green())) << "passes draw over the world";
    EXPECT_TRUE(near(at({0.7f, 0.7f}), Color::blue()));
    EXPECT_TRUE(near(at({-0.3f, 0.3f}), Color::red()));
    renderer.removeScreenPass(green);
    EXPECT_TRUE(near(at({0.2f, 0.2f}), Color::blue()));
    EXPECT_TRUE(near(at({-0.1f, -0.1f}), Color::red()));
}

TEST_F(FrameTest, NothingIsDrawnUnlessTheEngineRenders) {
    e->runFrames(3);
    EXPECT_EQ(renderer.framesDrawn(), 0);
    EXPECT_EQ(renderer.offscreenFrame(), nullptr);
    e->setRendering(true);
    e->runFrames(3);
    EXPECT_EQ(renderer.framesDrawn(), 3);
    EXPECT_NE(renderer.offscreenFrame(), nullptr);
}

TEST_F(FrameTest, ScreenshotIsThePngOfTheFrame) {
    addSprite(*e, solidSprite(Color::red()), {1, 2, 0});
    addSprite(*e, solidSprite(Color::green()), {-2, -6, 0});
    auto file = e.dir.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(renderer.saveScreenshot(file, &error)) << error;
    engine::SurfacePtr png(IMG_Load(file.string().c_str()));
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->w, 1080);
    ASSERT_EQ(png->h, 1920);
    auto shot = engine::Texture(std::move(png));
    struct {
        Vec2 world;
        Color want;
    } samples[] = {{{1, 2}, Color::red()}, {{-2, -6}, Color::green()}, {{0, 0}, kBackground}};
    for (auto s : samples) {
        int x = static_cast<int>(540 + s.world.x * 100), row = static_cast<int>(960 - s.world.y * 100);
        EXPECT_TRUE(near(shot.getPixel(x, row), s.want)) << s.world.x << "," << s.world.y;
        EXPECT_TRUE(near(shot.getPixel(x, row), renderer.offscreenPixel(x, row)));
    }
}

TEST_F(FrameTest, ScreenshotOfSeeThroughDrawsHasOnlyOpaquePixels) {
    // Blending a see-through picture (stretched or at its size, tinted or not) over the opaque
    // screen leaves the frame's alpha a little short of full: the saved picture is the screen.
    auto soft = engine::Texture::solid(60, 60, Color{1, 0.8f, 0.2f, 0.5f}, "Soft");
    renderer.addScreenPass(0, [&soft](engine::RenderContext& c) {
        c.drawTexture(*soft, {100, 100, 60, 60}, {0.3f, 0.6f, 1, 0.8f});
        c.drawTexture(*soft, {300, 300, 500, 420}, {1, 1, 1, 0.7f});
        c.drawTexture(*soft, {200, 900, 60, 60});
    });
    for (int frame = 0; frame < 3; ++frame) {  // the kept copies are made by the second frame
        auto file = e.dir.path() / ("see-through" + std::to_string(frame) + ".png");
        std::string error;
        ASSERT_TRUE(renderer.saveScreenshot(file, &error)) << error;
        engine::SurfacePtr png(IMG_Load(file.string().c_str()));
        ASSERT_NE(png, nullptr);
        engine::Texture shot(std::move(png));
        int seeThrough = 0;
        for (int y = 0; y < 1920; y += 2)
            for (int x = 0; x < 1080; x += 2)
                if (shot.getPixel(x, y).a < 1) ++seeThrough;
        EXPECT_EQ(seeThrough, 0) << "frame " << frame;
        EXPECT_EQ(renderer.offscreenPixel(400, 1920 - 400).a, 1);
    }
}

TEST(FrameCover, WhatLiesBeneathShowsWhereTheLastFullScreenDrawLetsItThrough) {
    // The frame is drawn from its last opaque draw over the whole screen on: what lies beneath
    // must still show wherever that draw does not cover the screen opaquely.
    constexpr float W = engine::kLogicalWidth, H = engine::kLogicalHeight;
    const Color beneath = Color::bytes(200, 30, 30), cover = Color::bytes(20, 60, 200);
    struct Case {
        const char* name;
        std::function<void(engine::RenderContext&, engine::Texture&)> draw;
        Vec2 at;  // a screen point (y up)
        bool showsBeneath;
    };
    const Case cases[] = {
        {"opaque fill",
         [&](engine::RenderContext& c, engine::Texture&) {
             c.fillRect({0, 0, W, H}, cover);
         },
         {5, 5},
         false},
        {"fill a row short",
         [&](engine::RenderContext& c, engine::Texture&) {
             c.fillRect({0, 0, W, H - 1}, cover);
         },
         {5, H - 0.5f},
         true},
        {"fill under a clip of half the screen",
         [&](engine::RenderContext& c, engine::Texture&) {
             c.pushClip({0, 0, W / 2, H});
             c.fillRect({0, 0, W, H}, cover);
             c.popClip();
         },
         {W - 5, 5},
         true},
        {"fill under a clip of the whole screen",
         [&](engine::RenderContext& c, engine::Texture&) {
             c.pushClip({0, 0, W, H});
             c.fillRect({0, 0, W, H}, cover);
             c.popClip();
         },
         {W - 5, 5},
         false},
        {"picture with a see-through corner",
         [&](engine::RenderContext& c, engine::Texture& t) {
             c.drawTexture(t, {0, 0, W, H});
         },
         {1, H - 1},
         true},
        {"picture tinted nearly opaque",
         [&](engine::RenderContext& c, engine::Texture& t) {
             c.drawTexture(t, {0, 0, W, H}, {1, 1, 1, 0.8f});
         },
         {W / 2, H / 2},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testing_support::TestEngine e;
        addCamera(*e, 9.6f, {}, Color::black());
        auto& renderer = e->require<Renderer>();
        renderer.setDirtyRectangles(false);
        auto picture = engine::Texture::solid(108, 192, cover, "Cover");
        picture->setPixel(0, 0, Color::clear());
        picture->markChanged();
        renderer.addScreenPass(0, [&](engine::RenderContext& c) {
            c.fillRect({0, 0, W, H}, beneath);
            k.draw(c, *picture);
        });
        for (int frame = 0; frame < 3; ++frame) {  // drawn directly, then from kept copies
            renderer.renderOffscreen();
            const Color got = screenPixel(renderer, k.at);
            if (k.showsBeneath)
                EXPECT_GT(got.r, 0.1f) << "frame " << frame;
            else
                EXPECT_TRUE(near(got, cover)) << "frame " << frame;
        }
    }
}

TEST_F(FrameTest, ScreenshotIntoAMissingFolderFailsWithTheReason) {
    std::string error;
    EXPECT_FALSE(renderer.saveScreenshot(e.dir.path() / "no" / "such" / "shot.png", &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos);
    EXPECT_TRUE(e->log().contains("Cannot save the screenshot"));
}

TEST(FrameWithoutCamera, ShowsTheClearColour) {
    testing_support::TestEngine e;
    auto& r = e->require<Renderer>();
    r.setClearColor(Color::bytes(200, 10, 10));
    addSprite(*e, solidSprite(Color::green()), {0, 0, 0});
    r.renderOffscreen();
    EXPECT_TRUE(near(screenPixel(r, {540, 960}), Color::bytes(200, 10, 10)));
}

}  // namespace
