#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

struct Fixture {
    testing_support::TestEngine te;
    Engine& e = *te;
    Input& input = e.require<Input>();
};

std::vector<TouchPhase> phases(const Input& in) {
    std::vector<TouchPhase> out;
    for (auto& t : in.touches()) out.push_back(t.phase);
    return out;
}

}  // namespace

TEST(InputState, MouseButtonIsDownHeldAndUpOnSuccessiveFrames) {
    Fixture f;
    f.input.injectDrag({100, 200}, {300, 200}, 2);
    struct Frame {
        bool down, held, up;
        Vec2 position;
    };
    // The press goes down just before the drag's start, so that the drag begins at `from`.
    const Frame want[] = {
        {true, true, false, {100 - Input::kDragLead, 200}},  // press
        {false, true, false, {100, 200}},                    // the drag begins
        {false, true, false, {200, 200}},                    // halfway
        {false, true, false, {300, 200}},                    // there
        {false, false, true, {300, 200}},                    // release
        {false, false, false, {300, 200}},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        f.e.frame();
        EXPECT_EQ(f.input.getMouseButtonDown(0), want[i].down);
        EXPECT_EQ(f.input.getMouseButton(0), want[i].held);
        EXPECT_EQ(f.input.getMouseButtonUp(0), want[i].up);
        EXPECT_EQ(f.input.mousePosition(), want[i].position);
        EXPECT_FALSE(f.input.getMouseButton(1));
    }
    EXPECT_TRUE(f.input.isPointerQueueEmpty());
}

TEST(InputState, TouchPhasesFollowTheFinger) {
    Fixture f;
    EXPECT_FALSE(f.input.touchSupported());  // headless: no touch screen unless a test says so
    f.input.setTouchSupported(true);
    EXPECT_TRUE(f.input.touchSupported());

    f.input.injectTouches({{7, {100, 100}, {}, TouchPhase::Began}, {9, {500, 500}, {}, TouchPhase::Began}});
    f.input.injectTouches({{7, {130, 90}, {}, TouchPhase::Moved}});
    f.input.injectTouches({{7, {130, 90}, {}, TouchPhase::Ended}, {9, {500, 500}, {}, TouchPhase::Ended}});
    f.e.frame();
    EXPECT_EQ(phases(f.input), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Began}));
    f.e.frame();
    EXPECT_EQ(phases(f.input), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Stationary}));
    EXPECT_EQ(f.input.getTouch(0).fingerId, 7);
    EXPECT_EQ(f.input.getTouch(0).deltaPosition, (Vec2{30, -10}));
    EXPECT_EQ(f.input.getTouch(1).deltaPosition, (Vec2{0, 0}));
    f.e.frame();
    EXPECT_EQ(phases(f.input), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Ended}));
    f.e.frame();
    EXPECT_EQ(f.input.touchCount(), 0);

    Touch none = f.input.getTouch(3);  // out of range: logged, a default touch
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_TRUE(f.e.log().contains("touch 3"));
}

TEST(InputState, PressAndReleaseInOneFrameAreSeenOnTwoFrames) {
    Fixture f;
    // A finger that lifts in the frame it went down still shows Began first.
    f.input.injectTouches({{1, {10, 10}, {}, TouchPhase::Began}, {1, {10, 10}, {}, TouchPhase::Ended}});
    f.e.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(f.input.isPointerQueueEmpty());  // the release is still to come
    f.e.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(f.input.isPointerQueueEmpty());
}

TEST(InputState, ScrollWheelAxisLastsOneFrame) {
    Fixture f;
    f.input.injectScroll({540, 960}, 3);
    f.e.frame();
    EXPECT_FLOAT_EQ(f.input.getAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(f.input.mouseScrollDelta().y, 3);
    f.e.frame();
    EXPECT_FLOAT_EQ(f.input.getAxis("Mouse ScrollWheel"), 0);

    EXPECT_FLOAT_EQ(f.input.getAxis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(f.input.getAxis("Horizontal"), 0);
    int lines = 0;
    for (auto& l : f.e.log().lines()) lines += l.text.find("'Horizontal'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(InputState, TextAndKeysLastOneFrame) {
    Fixture f;
    f.input.injectText("ab");
    f.input.injectKey(SDLK_BACKSPACE);
    f.e.frame();
    EXPECT_EQ(f.input.inputString(), "ab");
    EXPECT_FALSE(f.input.getKeyDown(SDLK_BACKSPACE));
    f.e.frame();
    EXPECT_EQ(f.input.inputString(), "");
    EXPECT_TRUE(f.input.getKeyDown(SDLK_BACKSPACE));
    f.e.frame();
    EXPECT_FALSE(f.input.getKeyDown(SDLK_BACKSPACE));
}
