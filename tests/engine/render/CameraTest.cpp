// Camera conversions between screen, viewport and world; field of view and size limits; the main
// camera lookup.

#include <gtest/gtest.h>

#include "RenderFixtures.h"

using namespace render_test;
using engine::Camera;

namespace {

void expectVec(Vec3 got, Vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

struct ScreenCase {
    float size;
    Vec2 camera;
    Vec3 screen;
    Vec3 world;
};

// Size s shows 2s units over 1920 pixels, so size 9.6 is 100 px/unit, 4.8 is 200 px/unit, 19.2 is
// 50 px/unit. The screen's centre (540, 960) is the camera's position; y grows upward.
const ScreenCase kScreenCases[] = {
    {9.6f, {0, 0}, {540, 960, 10}, {0, 0, 0}},     {9.6f, {0, 0}, {640, 1210, 10}, {1, 2.5f, 0}},
    {9.6f, {0, 0}, {0, 0, 10}, {-5.4f, -9.6f, 0}}, {9.6f, {0, 0}, {1080, 1920, 10}, {5.4f, 9.6f, 0}},
    {4.8f, {0, 0}, {740, 760, 10}, {1, -1, 0}},    {19.2f, {3, -2}, {540, 960, 10}, {3, -2, 0}},
    {19.2f, {3, -2}, {590, 1060, 10}, {4, 0, 0}},  {5.0f, {0, 0}, {1080, 1920, 10}, {2.8125f, 5, 0}},
    {9.6f, {0, 0}, {540, 960, 0}, {0, 0, -10}},  // screen depth 0: on the camera's own plane
};

class CameraTest : public ::testing::Test {
  protected:
    testing_support::TestEngine e;
};

TEST_F(CameraTest, ScreenAndWorldMapByOrthographicSize) {
    for (const auto& c : kScreenCases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " screen " + std::to_string(c.screen.x) + "," +
                     std::to_string(c.screen.y));
        auto& cam = addCamera(*e, c.size, c.camera);
        expectVec(cam.screenToWorld(c.screen), c.world);
        expectVec(cam.worldToScreen(c.world), c.screen);
        e->destroy(cam.gameObject());
        e->frame();
    }
}

TEST_F(CameraTest, RoundTripsHoldForManySizesAndPlaces) {
    const float sizes[] = {0.5f, 3, 7.25f, 40};
    const Vec3 points[] = {{0, 0, 0}, {1.5f, -2.25f, 0}, {-30, 12, 3}, {100, 100, -4}};
    for (float s : sizes) {
        auto& cam = addCamera(*e, s, {2, -7});
        cam.transform().setEulerAngles({0, 0, 30});
        for (Vec3 p : points) {
            expectVec(cam.screenToWorld(cam.worldToScreen(p)), p, 1e-3f * (1 + s));
            expectVec(cam.viewportToWorld(cam.worldToViewport(p)), p, 1e-3f * (1 + s));
            Vec3 screen{p.x * 7, p.y * 5, 1};
            expectVec(cam.worldToScreen(cam.screenToWorld(screen)), screen, 1e-2f);
        }
        e->destroy(cam.gameObject());
        e->frame();
    }
}

TEST_F(CameraTest, RotatedCameraTurnsTheScreenAxes) {
    auto& cam = addCamera(*e, 9.6f);
    cam.transform().setEulerAngles({0, 0, 90});
    // The screen's right now points along world +y.
    expectVec(cam.screenToWorld({640, 960, 10}), {0, 1, 0});
    expectVec(cam.screenToWorld({540, 1060, 10}), {-1, 0, 0});
}

TEST_F(CameraTest, ScreenToViewportDividesByTheScreenSize) {
    auto& cam = addCamera(*e);
    expectVec(cam.screenToViewport({540, 1920, 2}), {0.5f, 1, 2});
    // A pan of 300 pixels is 300/1080 of the screen.
    expectVec(cam.screenToViewport({300, 0, 0}), {300.0f / 1080, 0, 0});
    expectVec(cam.viewportToScreen({0.25f, 0.75f, 0}), {270, 1440, 0});
}

TEST_F(CameraTest, PartialViewportMapsIntoItsRectangle) {
    auto& cam = addCamera(*e, 4.8f);  // the bottom half of the screen: 960 px high, 100 px/unit
    cam.setRect({0, 0, 1, 0.5f});
    EXPECT_FLOAT_EQ(cam.aspect(), 1080.0f / 960);
    expectVec(cam.screenToViewport({540, 480, 0}), {0.5f, 0.5f, 0});
    expectVec(cam.screenToWorld({540, 480, 10}), {0, 0, 0});
    expectVec(cam.screenToWorld({740, 680, 10}), {2, 2, 0});
}

TEST_F(CameraTest, FieldOfViewIsClamped) {
    struct {
        float set, want;
    } cases[] = {{60, 60}, {0, 1}, {-20, 1}, {1, 1}, {179, 179}, {250, 179}, {10.5f, 10.5f}};
    auto& cam = addCamera(*e, 9.6f);
    for (auto c : cases) {
        cam.setFieldOfView(c.set);
        EXPECT_FLOAT_EQ(cam.fieldOfView(), c.want) << "set " << c.set;
    }
}

TEST_F(CameraTest, FieldOfViewZoomsTheViewAndLeavesTheSizeAlone) {
    // 60 degrees shows the orthographic size; the view's half-height follows tan(fov / 2).
    struct {
        float fov;
        float worldPerHundredPixels;  // the world x at 100 px right of the centre, size 9.6
    } cases[] = {
        {60, 1},
        {90, 1.7320508f},    // tan 45 / tan 30
        {32.204228f, 0.5f},  // 2 atan(tan 30 / 2): half the view, twice the pixels per unit
        {10, 0.151535f},     // the narrowest the player's zoom goes
        {85, 1.587132f},     // the widest
    };
    auto& cam = addCamera(*e, 9.6f);
    for (auto c : cases) {
        SCOPED_TRACE("fov " + std::to_string(c.fov));
        cam.setFieldOfView(c.fov);
        EXPECT_FLOAT_EQ(cam.orthographicSize(), 9.6f);
        EXPECT_NEAR(cam.viewSize(), 9.6f * c.worldPerHundredPixels, 1e-3f);
        expectVec(cam.screenToWorld({640, 960, 10}), {c.worldPerHundredPixels, 0, 0}, 1e-4f);
        expectVec(cam.worldToScreen({c.worldPerHundredPixels, 0, 0}), {640, 960, 10}, 1e-2f);
        EXPECT_NEAR(cam.pixelsPerUnit(), 100 / c.worldPerHundredPixels, 1e-2f);
    }
}

TEST_F(CameraTest, NarrowerFieldOfViewDrawsTheWorldLarger) {
    auto& renderer = e->require<engine::Renderer>();
    auto& cam = addCamera(*e, 9.6f);
    addSprite(*e, solidSprite(Color::white()), {0, 0, 0});  // one unit square at the centre
    auto white = [&](float x) { return near(screenPixel(renderer, {x, 960}), Color::white()); };
    renderer.renderOffscreen();
    EXPECT_TRUE(white(585));  // 100 px wide at 60 degrees
    EXPECT_FALSE(white(620));
    cam.setFieldOfView(32.204228f);  // zoomed in twice
    renderer.renderOffscreen();
    EXPECT_TRUE(white(635));
    EXPECT_FALSE(white(645));
}

TEST_F(CameraTest, NonPositiveSizeIsRefusedWithALogLine) {
    auto& cam = addCamera(*e, 3);
    cam.setOrthographicSize(0);
    cam.setOrthographicSize(-2);
    EXPECT_FLOAT_EQ(cam.orthographicSize(), 3);
    EXPECT_TRUE(e->log().contains("is not positive"));
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    auto& other = e->createObject("Other").addComponent<Camera>();
    EXPECT_EQ(Camera::main(*e), nullptr);
    auto& main = addCamera(*e);
    EXPECT_EQ(Camera::main(*e), &main);
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(*e), nullptr);
    main.setEnabled(true);
    main.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(*e), nullptr);
    EXPECT_EQ(Camera::allCameras(*e).size(), 1u);
    EXPECT_EQ(Camera::allCameras(*e).front(), &other);
}

TEST_F(CameraTest, MainLooksPastADisabledFirstCamera) {
    // The first tagged object's first camera is off: its second camera, then a later tagged
    // object's, is the main one.
    auto& first = addCamera(*e);
    auto& second = first.gameObject().addComponent<Camera>();
    auto& later = addCamera(*e);
    EXPECT_EQ(Camera::main(*e), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(*e), &second);
    second.setEnabled(false);
    EXPECT_EQ(Camera::main(*e), &later);
}

}  // namespace
