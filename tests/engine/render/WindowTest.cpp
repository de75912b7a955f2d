// A windowed engine (on SDL's dummy display) draws the same picture as the offscreen frame, scaled
// into its window with letterboxing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderFixtures.h"

using namespace render_test;
using engine::Renderer;

namespace {

class WindowTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto options = testing_support::testOptions(dir.path());
        options.headless = false;
        e = std::make_unique<engine::Engine>(options);
        addCamera(*e, 9.6f, {}, Color::bytes(30, 60, 90));
        // A few sprites with distinct colours spread over the screen, and a screen-space pass.
        addSprite(*e, solidSprite(Color::red(), 200), {-3, 6, 0});
        addSprite(*e, solidSprite(Color::green(), 150), {2, -5, 0}).transform().setEulerAngles({0, 0, 30});
        addSprite(*e, solidSprite(Color::bytes(250, 200, 0), 300), {0, 0, 0}).setColor({1, 1, 1, 0.6f});
        e->require<Renderer>().addScreenPass(0, [](engine::RenderContext& c) {
            c.fillRect({100, 1700, 880, 120}, Color::bytes(240, 240, 240));
        });
    }
};

TEST_F(WindowTest, WindowPictureAtFullSizeEqualsTheOffscreenFrame) {
    auto& r = e->require<Renderer>();
    r.setWindowSize(1080, 1920);
    std::string error;
    ASSERT_TRUE(r.openWindow(&error)) << error;
    engine::SurfacePtr window = r.readWindowFrame(&error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_EQ(window->w, 1080);
    ASSERT_EQ(window->h, 1920);
    const SDL_Surface* off = r.renderOffscreen();
    ASSERT_NE(off, nullptr);
    engine::Texture a(engine::SurfacePtr(SDL_DuplicateSurface(window.get())));
    // The offscreen frame as the screen shows it (opaque: its alpha is no part of the picture).
    int differing = 0;
    for (int y = 0; y < 1920; y += 3)
        for (int x = 0; x < 1080; x += 3)
            if (!near(a.getPixel(x, y), r.offscreenPixel(x, y), 1.0f / 255)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(WindowTest, SmallerWindowLetterboxesTheSamePicture) {
    auto& r = e->require<Renderer>();
    r.setWindowSize(1000, 1000);  // wider than portrait: bars left and right
    std::string error;
    ASSERT_TRUE(r.openWindow(&error)) << error;
    SDL_Rect box = r.letterbox();
    EXPECT_EQ(box.h, 1000);
    EXPECT_NEAR(box.w, 1000 * 1080 / 1920, 1);
    EXPECT_NEAR(box.x, (1000 - box.w) / 2, 1);
    EXPECT_EQ(box.y, 0);
    engine::SurfacePtr window = r.readWindowFrame(&error);
    ASSERT_NE(window, nullptr) << error;
    engine::Texture scaled(std::move(window));
    r.renderOffscreen();
    // Inside large areas of one colour the scaled picture matches the offscreen one.
    const Vec2 samples[] = {
        {540 - 300, 960 + 600}, {540 + 200, 960 - 500}, {540, 960}, {540, 1760}, {30, 30}};
    for (Vec2 s : samples) {
        int x = static_cast<int>(s.x), row = 1919 - static_cast<int>(s.y);
        EXPECT_TRUE(near(scaled.getPixel(x, row), r.offscreenPixel(x, row), 6.0f / 255)) << s.x << "," << s.y;
    }
}

TEST_F(WindowTest, RenderingPresentsFramesInTheWindow) {
    auto& r = e->require<Renderer>();
    r.setWindowSize(540, 960);
    e->setRendering(true);
    e->runFrames(2);
    EXPECT_TRUE(r.hasWindow());
    EXPECT_EQ(r.framesDrawn(), 1) << "the second frame shows the same picture: not drawn again";
    e->require<engine::Renderer>().setClearColor(Color::blue());
    e->runFrames(1);
    EXPECT_EQ(r.framesDrawn(), 1) << "the camera covers the whole screen: its clear colour shows nowhere";
    ASSERT_NE(r.offscreenFrame(), nullptr) << "the window shows the offscreen frame";
    EXPECT_TRUE(near(r.offscreenPixel(540 - 300, 1919 - (960 + 600)), Color::red()));
    std::string error;
    ASSERT_TRUE(r.saveScreenshot(dir.path() / "window-run.png", &error)) << error;
    EXPECT_TRUE(near(screenPixel(r, {540 - 300, 960 + 600}), Color::red()));
}

TEST(HeadlessWindow, IsRefusedWithALogLine) {
    testing_support::TestEngine e;
    auto& r = e->require<Renderer>();
    std::string error;
    EXPECT_FALSE(r.openWindow(&error));
    EXPECT_FALSE(r.hasWindow());
    EXPECT_TRUE(e->log().contains("No window in a headless run"));
}

}  // namespace
