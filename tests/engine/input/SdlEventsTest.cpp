#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/Input.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

/// SDL's event queue, started for one test.
struct SdlEvents {
    bool ok = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    ~SdlEvents() {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

void push(SDL_Event ev) {
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

}  // namespace

TEST(SdlEvents, WindowEventsArriveInLogicalScreenSpace) {
    SdlEvents sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing_support::TempDir dir;
    EngineOptions options = testing_support::testOptions(dir.path());
    options.headless = false;  // a windowed engine reads SDL's queue
    Engine e(options);
    Input& input = e.require<Input>();
    int seen = 0;
    input.addEventListener([&](const SDL_Event&) { ++seen; });

    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 100;
    ev.button.y = 20;  // 20 below the top edge
    push(ev);
    ev = {};
    ev.type = SDL_MOUSEBUTTONDOWN;  // made by SDL from a touch: a mouse button, but not a pointer
    ev.button.button = SDL_BUTTON_RIGHT;
    ev.button.which = SDL_TOUCH_MOUSEID;
    ev.button.x = 1;
    ev.button.y = 1;
    push(ev);
    ev = {};
    ev.type = SDL_FINGERDOWN;
    ev.tfinger.fingerId = 3;
    ev.tfinger.x = 0.5f;
    ev.tfinger.y = 0.25f;
    push(ev);
    ev = {};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.preciseY = 1;
    ev.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(ev);
    ev = {};
    ev.type = SDL_TEXTINPUT;
    std::strcpy(ev.text.text, "\xC3\xA9");
    push(ev);
    e.frame();

    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(input.getMouseButtonDown(0));
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_EQ(input.mousePosition(), (Vec2{1, 1919}));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 3);
    EXPECT_EQ(input.getTouch(0).position, (Vec2{540, 1440}));
    EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), -0.1f);
    EXPECT_EQ(input.inputString(), "\xC3\xA9");
    EXPECT_FALSE(e.quitRequested());

    ev = {};
    ev.type = SDL_QUIT;
    push(ev);
    e.frame();
    EXPECT_TRUE(e.quitRequested());
}
