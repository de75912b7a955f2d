// Camera control: one-finger and mouse pan, two-finger and wheel zoom on the field of view, idle
// while a shot is armed or in its turn; and the follower's fixed offset.

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/CameraFollow.h"
#include "game/DragFromAnywhere.h"
#include "game/Zoom_Pan.h"
#include "support/TestEngine.h"

using namespace tessaro;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace {

class CameraControl : public ::testing::Test {
  protected:
    void SetUp() override {
        DragFromAnywhere::StrikerInMovement = false;
        auto& o = t->createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition({0, 0, -10});
        cam = &o.addComponent<engine::Camera>();
        cam->setOrthographicSize(8);
        pan = &o.addComponent<Zoom_Pan>();
        t->frame();
    }
    void TearDown() override { DragFromAnywhere::StrikerInMovement = false; }

    void fingers(std::vector<Touch> f) {
        input.injectTouches(f);
        t->frame();
    }
    Vec3 at() const { return cam->transform().position(); }

    testing_support::TestEngine t;
    engine::Input& input = t->require<engine::Input>();
    engine::Camera* cam = nullptr;
    Zoom_Pan* pan = nullptr;
};

}  // namespace

TEST_F(CameraControl, PanMovesAShareOfTheScreenTimesTwentyAndStopsAtTheSides) {
    struct Case {
        Vec2 from, to;
        Vec3 start;
        Vec3 end;
    } cases[] = {
        {{900, 500}, {600, 500}, {0, 0, -10}, {5, 0, -10}},                         // 5.56 capped at 5
        {{900, 500}, {600, 500}, {-3, 0, -10}, {-3 + 300.0f / 1080 * 20, 0, -10}},  // 5.56 to the right
        {{200, 0}, {200, 1920}, {0, 0, -10}, {0, -20, -10}},                        // a screen's height: 20
        {{100, 100}, {1000, 100}, {2, 1, -10}, {-5, 1, -10}},
    };
    for (const Case& c : cases) {
        cam->transform().setPosition(c.start);
        pan->lastPanPosition = c.from;
        pan->PanCamera(c.to);
        EXPECT_NEAR(at().x, c.end.x, 1e-3f);
        EXPECT_NEAR(at().y, c.end.y, 1e-3f);
        EXPECT_EQ(at().z, -10);
        EXPECT_EQ(pan->lastPanPosition, c.to);
    }
}

TEST_F(CameraControl, ZoomActsOnTheFieldOfViewWithinItsBounds) {
    struct Case {
        float fov, offset, speed, want;
    } cases[] = {{60, 100, 0.1f, 50}, {15, 100, 0.1f, 10}, {60, -20, 0.5f, 70}, {80, -100, 0.1f, 85},
                 {60, 0, 0.5f, 60},   {5, 0, 0.5f, 5}};  // exactly 0: nothing, not even the clamp
    for (const Case& c : cases) {
        cam->setFieldOfView(c.fov);
        pan->ZoomCamera(c.offset, c.speed);
        EXPECT_FLOAT_EQ(cam->fieldOfView(), c.want) << c.fov << " " << c.offset;
        EXPECT_FLOAT_EQ(cam->orthographicSize(), 8) << "the level's size is left alone";
    }
}

TEST_F(CameraControl, OneFingerPansAndTwoFingersZoom) {
    input.setTouchSupported(true);
    fingers({{1, {900, 800}, {}, TouchPhase::Began}});
    fingers({{1, {750, 800}, {}, TouchPhase::Moved}});
    EXPECT_NEAR(at().x, 150.0f / 1080 * 20, 1e-3f) << "the board follows the finger";
    // A second finger turns the gesture into a zoom; its first frame only records the fingers.
    fingers({{1, {750, 800}, {}, TouchPhase::Stationary}, {2, {750, 1000}, {}, TouchPhase::Began}});
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60);
    float x = at().x;
    fingers({{1, {750, 750}, {}, TouchPhase::Moved}, {2, {750, 1050}, {}, TouchPhase::Moved}});
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 50) << "100 px further apart: 10 degrees narrower";
    EXPECT_FLOAT_EQ(at().x, x) << "no pan while zooming";
    fingers({{2, {750, 1050}, {}, TouchPhase::Ended}});
    // Finger 1 is alone again but did not just begin: it pans only from a new first position of
    // the pan finger, and the pan finger is still 1.
    fingers({{1, {650, 750}, {}, TouchPhase::Moved}});
    EXPECT_NEAR(at().x, x + 100.0f / 1080 * 20, 1e-3f);
    // A new finger replaces a lifted one and starts a pan of its own from its first position.
    fingers({{1, {650, 750}, {}, TouchPhase::Ended}});
    fingers({{3, {300, 300}, {}, TouchPhase::Began}});
    Vec3 before = at();
    fingers({{3, {300, 300 - 96}, {}, TouchPhase::Moved}});
    EXPECT_FLOAT_EQ(at().x, before.x);
    EXPECT_NEAR(at().y - before.y, 96.0f / 1920 * 20, 1e-3f);
}

TEST_F(CameraControl, TheMouseDragsAndTheWheelZooms) {
    input.injectDrag({700, 500}, {500, 500}, 3);
    for (int i = 0; i < 20 && !input.isPointerQueueEmpty(); ++i) t->frame();
    // The injected press goes down kDragLead before the drag's start: the whole way is panned.
    EXPECT_NEAR(at().x, (200 + engine::Input::kDragLead) / 1080 * 20, 1e-3f);
    input.injectScroll({540, 960}, 4);  // four notches away: axis 0.4, 0.2 degrees narrower
    t->frame();
    EXPECT_NEAR(cam->fieldOfView(), 59.8f, 1e-4f);
}

TEST_F(CameraControl, NothingMovesWhileAShotIsArmedOrInItsTurn) {
    DragFromAnywhere::StrikerInMovement = true;
    input.injectDrag({800, 500}, {200, 500}, 3);
    input.injectScroll({540, 960}, -5);
    for (int i = 0; i < 20 && !input.isPointerQueueEmpty(); ++i) t->frame();
    input.setTouchSupported(true);
    fingers({{1, {500, 500}, {}, TouchPhase::Began}, {2, {500, 700}, {}, TouchPhase::Began}});
    fingers({{1, {500, 400}, {}, TouchPhase::Moved}, {2, {500, 800}, {}, TouchPhase::Moved}});
    EXPECT_EQ(at(), (Vec3{0, 0, -10}));
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60);
}

TEST(CameraFollowing, KeepsTheOffsetFromTheStart) {
    testing_support::TestEngine t;
    auto& target = t->createObject("Striker");
    target.transform().setPosition({1, 2, 0});
    auto& follower = t->createObject("Arrow");
    follower.transform().setPosition({1.5f, 1, -1});
    follower.addComponent<CameraFollow>().player = target.ref();
    t->frame();
    target.transform().setPosition({-3, 4, 0});
    t->frame();
    EXPECT_EQ(follower.transform().position(), (Vec3{-2.5f, 3, -1}));
    EXPECT_EQ(follower.getComponent<CameraFollow>()->offset, (Vec3{0.5f, -1, -1}));
}
