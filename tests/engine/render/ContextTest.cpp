// The drawing helpers other modules use in their screen passes (nine-slice sprites, clips), several
// cameras, and textures made from bytes.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "RenderFixtures.h"
#include "support/ImageFixtures.h"

using namespace render_test;
using engine::RenderContext;
using engine::Renderer;
using engine::ScreenRect;

namespace {

class ContextTest : public ::testing::Test {
  protected:
    testing_support::TestEngine e;
    Renderer& renderer = e->require<Renderer>();

    /// Draws one frame with a single pass and returns nothing; sample with pixel().
    void drawWith(std::function<void(RenderContext&)> pass) {
        int id = renderer.addScreenPass(0, std::move(pass));
        renderer.renderOffscreen();
        renderer.removeScreenPass(id);
    }
    Color pixel(float x, float y) { return screenPixel(renderer, {x, y}); }
};

/// 30x30: 10-pixel corners red, edges green, centre blue; borders of 10 on every side.
std::shared_ptr<engine::Sprite> ninePatch() {
    auto tex = engine::Texture::solid(30, 30, Color::blue());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            if (edgeX && edgeY)
                tex->setPixel(x, y, Color::red());
            else if (edgeX || edgeY)
                tex->setPixel(x, y, Color::green());
        }
    auto s = engine::Sprite::create(tex, "Panel");
    s->border = {10, 10, 10, 10};
    return s;
}

TEST_F(ContextTest, SlicedSpriteKeepsItsCornersAndStretchesTheRest) {
    auto sprite = ninePatch();
    drawWith([&](RenderContext& c) { c.drawSpriteSliced(*sprite, {100, 100, 300, 90}, Color::white()); });
    struct {
        Vec2 at;
        Color want;
    } samples[] = {
        {{104, 104}, Color::red()},   {{395, 185}, Color::red()},   {{104, 185}, Color::red()},
        {{115, 104}, Color::green()},  // just past the 10-pixel corner: the stretched edge
        {{250, 104}, Color::green()}, {{104, 145}, Color::green()}, {{395, 145}, Color::green()},
        {{250, 145}, Color::blue()},  {{90, 145}, Color::black()},  {{410, 145}, Color::black()},
    };
    for (auto s : samples) EXPECT_TRUE(near(pixel(s.at.x, s.at.y), s.want)) << s.at.x << "," << s.at.y;

    drawWith([&](RenderContext& c) {
        c.drawSpriteSliced(*sprite, {100, 100, 300, 90}, Color::white(), 2, false);
    });
    EXPECT_TRUE(near(pixel(118, 118), Color::red())) << "border scale doubles the corners";
    EXPECT_TRUE(near(pixel(250, 145), Color::black())) << "no centre";
}

TEST_F(ContextTest, ClipsNestByIntersectionAndPopBack) {
    drawWith([](RenderContext& c) {
        c.pushClip({100, 100, 400, 400});
        c.pushClip({300, 300, 400, 400});
        c.fillRect({0, 0, 1080, 1920}, Color::red());  // only 300..500 on both axes
        c.popClip();
        c.fillRect({0, 0, 1080, 200}, Color::green());  // only 100..500 x 100..200
        c.popClip();
        c.fillRect({0, 1800, 1080, 120}, Color::blue());  // unclipped
        c.pushClip({600, 600, 10, 10});
        c.pushClip({0, 0, 10, 10});  // disjoint: nothing at all
        c.fillRect({0, 0, 1080, 1920}, Color::yellow());
        c.popClip();
        c.popClip();
    });
    EXPECT_TRUE(near(pixel(400, 400), Color::red()));
    EXPECT_TRUE(near(pixel(250, 400), Color::black()));
    EXPECT_TRUE(near(pixel(150, 150), Color::green()));
    EXPECT_TRUE(near(pixel(50, 150), Color::black()));
    EXPECT_TRUE(near(pixel(50, 1850), Color::blue()));
    EXPECT_TRUE(near(pixel(605, 605), Color::black()));
    EXPECT_TRUE(near(pixel(5, 5), Color::black()));
}

TEST_F(ContextTest, CamerasDrawByDepthIntoTheirViewports) {
    auto& full = addCamera(*e, 9.6f, {}, Color::bytes(90, 0, 0));
    auto& o = e->createObject("Lower Camera");
    o.transform().setPosition({50, 0, -10});
    auto& lower = o.addComponent<engine::Camera>();
    lower.setOrthographicSize(4.8f);  // the lower half: 960 px high, so 100 px per unit again
    lower.setRect({0, 0, 1, 0.5f});
    lower.setBackgroundColor(Color::bytes(0, 90, 0));
    lower.setDepth(full.depth() + 1);
    addSprite(*e, solidSprite(Color::blue()), {0, 0, 0});     // seen by the full camera only
    addSprite(*e, solidSprite(Color::yellow()), {50, 0, 0});  // seen by the lower camera at its centre
    auto& hiddenFromLower = addSprite(*e, solidSprite(Color::white()), {51, 0, 0});
    hiddenFromLower.gameObject().setLayer(5);
    lower.setCullingMask(~(1u << 5));
    renderer.renderOffscreen();
    EXPECT_TRUE(near(pixel(540, 1440), Color::bytes(90, 0, 0)));
    EXPECT_TRUE(near(pixel(540, 960 + 20), Color::blue()))
        << "the full camera's picture above the lower half";
    EXPECT_TRUE(near(pixel(540, 300), Color::bytes(0, 90, 0)));
    EXPECT_TRUE(near(pixel(540, 480), Color::yellow()));
    EXPECT_TRUE(near(pixel(640, 480), Color::bytes(0, 90, 0))) << "culled by the mask";
}

TEST(TextureTest, FromBytesDecodesLikeTheFileAndRefusesGarbage) {
    auto file = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets/Resources/Sprites/Pieces/Coin.png";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto fromFile = engine::Texture::fromFile(file, &error);
    auto fromBytes = engine::Texture::fromBytes(bytes, &error, "Coin");
    ASSERT_NE(fromFile, nullptr) << error;
    ASSERT_NE(fromBytes, nullptr) << error;
    ASSERT_EQ(fromBytes->width(), fromFile->width());
    ASSERT_EQ(fromBytes->height(), fromFile->height());
    for (int k = 0; k < fromFile->width(); k += 7)
        EXPECT_EQ(fromBytes->getPixel(k, k).toSdl().a, fromFile->getPixel(k, k).toSdl().a);

    std::vector<std::uint8_t> garbage(bytes.begin(), bytes.begin() + 40);
    error.clear();
    EXPECT_EQ(engine::Texture::fromBytes(garbage, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(engine::Texture::fromFile("/no/such/picture.png", &error), nullptr);
    EXPECT_NE(error.find("/no/such/picture.png"), std::string::npos);
    EXPECT_EQ(engine::Texture::fromRgba(2, 2, std::vector<std::uint8_t>(15)), nullptr);
    EXPECT_EQ(engine::Texture::solid(0, 4, Color::red()), nullptr);
}

// A picture is refused from its header when it is larger than the limit, before any pixel is
// allocated: the 30000x30000 PNG is a file of under a megabyte whose pixels would take gigabytes.
TEST(TextureTest, FromBytesRefusesPicturesOverTheLimitFromTheirHeader) {
    engine::SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(small, nullptr);
    SDL_FillRect(small.get(), nullptr, SDL_MapRGBA(small->format, 10, 20, 200, 255));
    auto encode = [&](bool png) {
        std::vector<std::uint8_t> buf(1 << 20);
        SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
        const int rc = png ? IMG_SavePNG_RW(small.get(), rw, 0) : IMG_SaveJPG_RW(small.get(), rw, 0, 90);
        const auto size = SDL_RWtell(rw);
        SDL_RWclose(rw);
        EXPECT_EQ(rc, 0) << IMG_GetError();
        buf.resize(static_cast<size_t>(size));
        return std::string(buf.begin(), buf.end());
    };
    auto bmp = [&] {
        std::vector<std::uint8_t> buf(1 << 20);
        SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
        SDL_SaveBMP_RW(small.get(), rw, 0);
        const auto size = SDL_RWtell(rw);
        SDL_RWclose(rw);
        return std::string(buf.begin(), buf.begin() + size);
    };
    const std::string bomb = testing_support::blackPng(30000, 30000);
    EXPECT_LT(bomb.size(), 1'000'000u);

    const engine::ImageSizeLimit fits{64, 48};
    struct Case {
        const char* name;
        std::string bytes;
        engine::ImageSizeLimit limit;
        int width;          // 0: refused
        const char* error;  // part of the reason when refused
    };
    const Case cases[] = {
        {"PngAtTheLimit", encode(true), fits, 64, ""},
        {"JpegAtTheLimit", encode(false), fits, 64, ""},
        {"BlackPngAtTheLimit", testing_support::blackPng(64, 48), fits, 64, ""},
        {"PngOneColumnOver", testing_support::blackPng(65, 48), fits, 0,
         "the picture is 65x48 pixels, larger than the limit of 64x48"},
        {"PngOneRowOver", testing_support::blackPng(64, 49), fits, 0, "64x49 pixels"},
        {"JpegHeaderOver", testing_support::jpegHeader(65, 10), fits, 0, "65x10 pixels"},
        {"BombAgainstTheDefault",
         bomb,
         {},
         0,
         "the picture is 30000x30000 pixels, larger than the limit of 4096x4096"},
        {"JpegWithoutSize", testing_support::jpegHeader(0, 10), fits, 0, "gives no size"},
        {"PngCutShort", bomb.substr(0, 16), {}, 0, "no IHDR"},
        {"OtherFormat", bmp(), fits, 0, "not a PNG or JPEG image"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        auto t = engine::Texture::fromBytes(std::span(data, c.bytes.size()), &error, c.name, c.limit);
        if (c.width) {
            ASSERT_NE(t, nullptr) << c.name << ": " << error;
            EXPECT_EQ(t->width(), c.width) << c.name;
        } else {
            EXPECT_EQ(t, nullptr) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
}

}  // namespace

TEST_F(ContextTest, AStretchedTintedPictureLooksTheSameFromItsKeptCopy) {
    // Quarters red, green, blue and half-clear white; drawn stretched and tinted over grey. The
    // first frame draws a copy made for that draw alone, later ones the kept copy with the tint in
    // it: the same picture, with the colours SDL's modulation gives.
    auto tex = engine::Texture::solid(4, 4, Color::red());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x >= 2 && y < 2) tex->setPixel(x, y, Color::green());
            if (x < 2 && y >= 2) tex->setPixel(x, y, Color::blue());
            if (x >= 2 && y >= 2) tex->setPixel(x, y, Color(1, 1, 1, 0.5f));
        }
    const Color tint(0.5f, 1, 0.25f, 0.8f);
    size_t copies = 0;
    auto draw = [&] {
        drawWith([&](RenderContext& c) {
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(100, 100, 100));
            c.drawTexture(*tex, {100, 100, 400, 400}, tint);
            copies = c.scaledCopies();
        });
    };
    // Screen y is up: the picture's top row (red and green) is the upper half.
    const Vec2 at[] = {{150, 450}, {450, 450}, {150, 150}, {450, 150}};
    std::vector<Color> first;
    draw();
    for (Vec2 p : at) first.push_back(pixel(p.x, p.y));
    draw();
    draw();
    EXPECT_GE(copies, 1u) << "the copy was made";
    for (size_t i = 0; i < std::size(at); ++i)
        EXPECT_TRUE(near(pixel(at[i].x, at[i].y), first[i])) << at[i].x << "," << at[i].y;
    const float grey = 100.0f / 255;
    EXPECT_TRUE(near(first[0], Color(0.8f * 0.5f + 0.2f * grey, 0.2f * grey, 0.2f * grey, 1), 3.0f / 255));
    EXPECT_TRUE(near(first[3],
                     Color(0.4f * 0.5f + 0.6f * grey, 0.4f + 0.6f * grey, 0.4f * 0.25f + 0.6f * grey, 1),
                     3.0f / 255));
}

TEST_F(ContextTest, CopiesKeptForATweenGoOnceItsSizesAreLeftButStillPicturesKeepTheirs) {
    // One picture stretched at three still sizes (buttons) in every frame, beside the same picture
    // growing through forty sizes, each held for three frames (a slow tween), then resting while a
    // spot in a corner blinks (a frame that changes nothing is not drawn at all).
    auto tex = engine::Texture::solid(16, 16, Color::red());
    int size = 100;
    size_t copies = 0;
    int frames = 0;
    auto frame = [&] {
        drawWith([&](RenderContext& c) {
            copies = c.scaledCopies();  // as the frame before left them
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(100, 100, 100));
            c.fillRect({1000, 1800, 20, 20}, ++frames % 2 ? Color::white() : Color::black());
            for (int i = 0; i < 3; ++i)
                c.drawTexture(*tex, {100.0f + 200.0f * static_cast<float>(i), 1500, 60.0f + 20.0f * i, 60});
            c.drawTexture(*tex, {100, 100, static_cast<float>(size), static_cast<float>(size)});
        });
    };
    for (; size < 140; ++size)
        for (int i = 0; i < 3; ++i) frame();
    for (int i = 0; i < 120; ++i) frame();
    // The three still sizes and the tween's resting size: the sizes it passed through are gone.
    EXPECT_EQ(copies, 4u);
    // The still sizes are drawn from their copies still: nothing on the screen is provisional.
    EXPECT_TRUE(near(pixel(110, 1510), Color::red()));
    EXPECT_TRUE(near(pixel(120, 120), Color::red()));
}

TEST_F(ContextTest, APictureOnlyEverDrawnTintedKeepsOneCopy) {
    // A dim: an 8x8 picture stretched over the screen, always at the same tint.
    auto tex = engine::Texture::solid(8, 8, Color::white());
    const Color dim(0, 0, 0, 0.9f);
    long long pixels = 0;
    for (int i = 0; i < 4; ++i)
        drawWith([&](RenderContext& c) {
            pixels = c.scaledCopyPixels();
            // A different grey each frame: a frame the same as the last is not drawn.
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(static_cast<std::uint8_t>(100 + i), 100, 100));
            c.drawTexture(*tex, {0, 0, 1080, 1920}, dim);
        });
    EXPECT_EQ(pixels, 1080LL * 1920) << "the tinted copy alone";
    const float grey = 100.0f / 255, red = 103.0f / 255;
    EXPECT_TRUE(near(pixel(500, 500), Color(0.1f * red, 0.1f * grey, 0.1f * grey, 1), 2.0f / 255));
}

TEST_F(ContextTest, TheSoftwarePathLetsGoOfTheCpuCopyOfAFilePictureItNeverStretches) {
    // Two pictures from their files: one drawn at its own size, one stretched, for a while; then
    // the first stretched too, which reads its file again and draws the very pixels it did before.
    const auto file = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets/Resources/Sprites/Pieces/Coin.png";
    auto still = engine::Texture::fromFile(file), stretched = engine::Texture::fromFile(file);
    ASSERT_TRUE(still && stretched);
    const float w = static_cast<float>(still->width()), h = static_cast<float>(still->height());
    bool stretchBoth = false;
    std::vector<Color> seen;
    for (int i = 0; i < 60; ++i)
        drawWith([&](RenderContext& c) {
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(static_cast<std::uint8_t>(i), 100, 100));
            c.drawTexture(*still, {100, 100, stretchBoth ? w * 2 : w, stretchBoth ? h * 2 : h});
            c.drawTexture(*stretched, {600, 100, w * 2, h * 2});
        });
    EXPECT_FALSE(still->hasPixels()) << "drawn at its own size only: the renderer's copy is enough";
    EXPECT_TRUE(stretched->hasPixels()) << "its copies are made from its pixels";
    // Both stretched alike now: the two pictures must match pixel for pixel once both are kept copies.
    stretchBoth = true;
    for (int i = 0; i < 3; ++i)
        drawWith([&](RenderContext& c) {
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(static_cast<std::uint8_t>(i), 100, 100));
            c.drawTexture(*still, {100, 100, w * 2, h * 2});
            c.drawTexture(*stretched, {600, 100, w * 2, h * 2});
        });
    for (float y = 110; y < 100 + h * 2; y += 7)
        for (float x = 5; x < w * 2; x += 7) {
            const SDL_Color a = pixel(100 + x, y).toSdl(), b = pixel(600 + x, y).toSdl();
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
}

TEST_F(ContextTest, TheCopiesOfTheScenesTexturesGoAtTheNextScenesFirstFrame) {
    // A picture kept stretched, then gone with its scene: nothing of it stays through the next one.
    auto tex = engine::Texture::solid(16, 16, Color::red());
    size_t copies = 0;
    int frames = 0;
    auto frame = [&] {
        drawWith([&](RenderContext& c) {
            copies = c.scaledCopies();  // as the frame before left them
            c.fillRect({0, 0, 1080, 1920}, Color::bytes(static_cast<std::uint8_t>(++frames), 100, 100));
            if (tex) c.drawTexture(*tex, {100, 100, 300, 300});
        });
    };
    for (int i = 0; i < 3; ++i) frame();
    frame();
    ASSERT_EQ(copies, 1u);
    tex.reset();
    e->scenes().add("Next", 0, [](engine::Engine&) {});
    ASSERT_TRUE(e->loadSceneNow("Next"));
    frame();
    frame();
    EXPECT_EQ(copies, 0u);
}
