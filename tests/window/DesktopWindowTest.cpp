// The desktop window in a real X window (run under Xvfb by ctest): full screen on F11 and
// Alt+Enter, the pause while the focus is elsewhere, the window remembered between runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/AtomicFile.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "support/TestEngine.h"

// Last: the X headers define short macros that would clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

using engine::DesktopWindow;
using engine::Renderer;

extern char** environ;

namespace {

class DesktopWindowTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;

    static void SetUpTestSuite() {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "these tests need an X display (ctest runs them under Xvfb)";
        // One display connection for the whole program: the engines of the cases come and go, and an
        // X server refuses some of many connections opened in quick succession. Held to the end, so
        // that the X library stays loaded (and named) when the leak check runs at exit.
        static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(video) << SDL_GetError();
    }

    /// A windowed engine on the test's data folder; `setUp` runs before the window opens.
    void start(const std::function<void(Renderer&, DesktopWindow&)>& setUp = {}) {
        e.reset();
        auto options = testing_support::testOptions(dir.path());
        options.headless = false;
        e = std::make_unique<engine::Engine>(options);
        auto& renderer = e->require<Renderer>();
        auto& window = e->require<DesktopWindow>();
        if (setUp) setUp(renderer, window);
        std::string error;
        ASSERT_TRUE(renderer.openWindow(&error)) << error;
        settle();
    }
    /// A few frames with a short real wait, so that the X server's answers come back as events.
    void settle(int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            SDL_Delay(15);
            e->frame();
        }
    }
    /// Frames until `done` holds (the X server answers in its own time, slower on a loaded machine).
    bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done()) return true;
            SDL_Delay(10);
            e->frame();
        }
        return done();
    }
    SDL_Window* window() { return e->require<Renderer>().window(); }
    bool fullscreen() {
        return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    /// The window's client area as the X server has it, in root coordinates (not as SDL believes).
    SDL_Rect onServer() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
        Display* d = info.info.x11.display;
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return {};
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(d, info.info.x11.window, a.root, 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    /// The picture covers the whole display: the X window spans it, and the game draws for exactly
    /// that size (drawn for another, the picture would be cut off or leave a margin).
    bool coversDisplay() {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
        const SDL_Rect real = onServer();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window()), &w, &h);
        return real.x == bounds.x && real.y == bounds.y && real.w == bounds.w && real.h == bounds.h &&
               w == real.w && h == real.h;
    }
    void press(SDL_Keycode key, Uint16 mod) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.windowID = SDL_GetWindowID(window());
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.sym = key;
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ev.key.keysym.mod = mod;
        SDL_PushEvent(&ev);
        settle();
    }
};

struct KeyCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mod;
    bool toggles;
};

class FullscreenKeys : public DesktopWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// On a bare X server (no window manager), as ctest runs these.
TEST_P(FullscreenKeys, SwitchFullScreenOnAndBackOrLeaveItAlone) {
    start([](Renderer& r, DesktopWindow&) { r.setWindowSize(400, 700); });
    ASSERT_FALSE(coversDisplay());
    press(GetParam().key, GetParam().mod);
    EXPECT_EQ(coversDisplay(), GetParam().toggles);
    press(GetParam().key, GetParam().mod);
    EXPECT_FALSE(coversDisplay());
    const SDL_Rect real = onServer();
    EXPECT_EQ(real.w, 400);
    EXPECT_EQ(real.h, 700);
}

INSTANTIATE_TEST_SUITE_P(Keys, FullscreenKeys,
                         ::testing::Values(KeyCase{"F11", SDLK_F11, KMOD_NONE, true},
                                           KeyCase{"AltEnter", SDLK_RETURN, KMOD_LALT, true},
                                           KeyCase{"RightAltKeypadEnter", SDLK_KP_ENTER, KMOD_RALT, true},
                                           KeyCase{"EnterAlone", SDLK_RETURN, KMOD_NONE, false},
                                           KeyCase{"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, false},
                                           KeyCase{"F10", SDLK_F10, KMOD_NONE, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DesktopWindowTest, FocusElsewherePausesTimeAndSoundAndItsReturnRestoresThemAsTheyWere) {
    start([](Renderer& r, DesktopWindow&) { r.setWindowSize(400, 700); });
    SDL_SetWindowInputFocus(window());
    settle();
    auto& time = e->mutableTime();
    auto& audio = e->require<engine::Audio>();
    auto& desktop = e->require<DesktopWindow>();
    struct Case {
        float scale;
        bool audioPaused;  // as a full-screen ad leaves them
    };
    for (Case c : {Case{1, false}, Case{0.5f, false}, Case{0, true}}) {
        SCOPED_TRACE(c.scale);
        time.timeScale = c.scale;
        audio.setPaused(c.audioPaused);
        // Another window of the desktop takes the keyboard focus.
        SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
        ASSERT_NE(other, nullptr) << SDL_GetError();
        SDL_SetWindowInputFocus(other);
        EXPECT_TRUE(waitUntil([&] { return desktop.pausedForFocus(); }));
        EXPECT_EQ(time.timeScale, 0);
        EXPECT_TRUE(audio.paused());
        const double before = e->time().time;
        settle();
        EXPECT_EQ(e->time().time, before) << "game time runs on while paused";

        SDL_SetWindowInputFocus(window());
        EXPECT_TRUE(waitUntil([&] { return !desktop.pausedForFocus(); }));
        EXPECT_EQ(time.timeScale, c.scale);
        EXPECT_EQ(audio.paused(), c.audioPaused);
        SDL_DestroyWindow(other);
        settle();
    }
}

TEST_F(DesktopWindowTest, SizePlaceAndFullScreenAreRememberedForTheNextRun) {
    start([](Renderer& r, DesktopWindow&) { r.setWindowSize(400, 700); });
    SDL_SetWindowPosition(window(), 60, 50);
    SDL_SetWindowSize(window(), 450, 800);
    auto& desktop = e->require<DesktopWindow>();
    ASSERT_TRUE(waitUntil([&] {
        auto& g = desktop.remembered();
        return g && g->x == 60 && g->y == 50 && g->width == 450 && g->height == 800;
    }));
    start([](Renderer&, DesktopWindow& w) { w.restore(false, false); });
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window(), &x, &y);
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(width, 450);
    EXPECT_EQ(height, 800);

    // Left over the whole display without a window manager: that window is not kept, the next
    // run opens as the window was before.
    press(SDLK_F11, KMOD_NONE);
    ASSERT_TRUE(coversDisplay());
    start([](Renderer&, DesktopWindow& w) { w.restore(false, false); });
    EXPECT_FALSE(fullscreen());
    SDL_Rect real = onServer();
    EXPECT_EQ(real.w, 450);
    EXPECT_EQ(real.h, 800);

    // Left in full screen (under a window manager): the next run opens covering the display, and
    // leaving full screen gives the window back.
    e.reset();
    ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "window.json",
                                            R"({"x":60,"y":50,"width":450,"height":800,"fullscreen":true})"));
    start([](Renderer&, DesktopWindow& w) { w.restore(false, false); });
    EXPECT_TRUE(coversDisplay());
    press(SDLK_F11, KMOD_NONE);
    real = onServer();
    EXPECT_EQ(real.w, 450);
    EXPECT_EQ(real.h, 800);
    EXPECT_FALSE(coversDisplay());

    // The command line's size and full-screen choice win over the remembered ones.
    start([](Renderer& r, DesktopWindow& w) {
        r.setWindowSize(300, 500);
        w.restore(true, false);
    });
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 500);
}

// Under a window manager, which frames the window, a relaunch opens where the window was left: the
// place kept is the client area's, run after run.
TEST_F(DesktopWindowTest, UnderAWindowManagerEveryRelaunchOpensWhereTheWindowWasLeft) {
    const std::string openbox = engine::findProgram("openbox");
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    const std::string touch = engine::findProgram("touch");
    ASSERT_FALSE(touch.empty());
    // The manager says when it has started (it runs the --startup command then): a window opened
    // while it was still starting was at times never mapped, and the window system's open waited
    // for that forever.
    const std::string started = (dir.path() / "wm-started").string();
    std::string startup = touch + " " + started, startupFlag = "--startup";
    pid_t wm = -1;
    std::vector<char*> argv = {const_cast<char*>(openbox.c_str()), startupFlag.data(), startup.data(),
                               nullptr};
    ASSERT_EQ(posix_spawn(&wm, openbox.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            // A manager that does not end on SIGTERM within 3 s is killed: the test never waits on it.
            kill(pid, SIGTERM);
            for (int i = 0; i < 300; ++i) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) return;
                usleep(10000);
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{wm};
    while (!std::filesystem::exists(started)) {
        ASSERT_NE(waitpid(wm, nullptr, WNOHANG), wm) << "the window manager ended before it started";
        usleep(10000);
    }
    // The manager is up once it frames a window.
    start([](Renderer& r, DesktopWindow&) { r.setWindowSize(400, 700); });
    ASSERT_TRUE(waitUntil(
        [&] {
            int top = 0;
            return SDL_GetWindowBordersSize(window(), &top, nullptr, nullptr, nullptr) == 0 && top > 0;
        },
        10000))
        << "the window manager did not frame the window";
    e.reset();
    ASSERT_TRUE(engine::writeFileAtomically(
        dir.path() / "window.json", R"({"x":201,"y":170,"width":400,"height":700,"fullscreen":false})"));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        start([](Renderer&, DesktopWindow& w) { w.restore(false, false); });
        settle(30);
        e.reset();  // saves the window
        std::string text;
        ASSERT_TRUE(engine::readFile(dir.path() / "window.json", text));
        auto j = nlohmann::json::parse(text, nullptr, false);
        EXPECT_EQ(j.value("x", -1), 201) << text;
        EXPECT_EQ(j.value("y", -1), 170) << text;
    }
    // The manager carries out full screen itself.
    start([](Renderer&, DesktopWindow& w) { w.restore(false, false); });
    press(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(waitUntil([&] { return fullscreen() && coversDisplay(); }, 10000));
    EXPECT_FALSE(e->require<DesktopWindow>().fullSize());
}

// Without a window manager nothing would carry out a full-screen request: the window itself
// covers the display, comes back to its place and size, and is never kept as full screen.
TEST_F(DesktopWindowTest, WithoutAWindowManagerFullScreenIsAWindowOverTheDisplay) {
    start([](Renderer& r, DesktopWindow&) { r.setWindowSize(400, 700); });
    SDL_SetWindowPosition(window(), 60, 50);
    settle();
    press(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(coversDisplay());
    EXPECT_TRUE(e->require<DesktopWindow>().fullSize());
    EXPECT_TRUE(e->log().contains("No window manager for full screen"));
    settle();
    press(SDLK_F11, KMOD_NONE);
    const SDL_Rect real = onServer();
    EXPECT_EQ(real.x, 60);
    EXPECT_EQ(real.y, 50);
    EXPECT_EQ(real.w, 400);
    EXPECT_EQ(real.h, 700);
    press(SDLK_F11, KMOD_NONE);  // left over the display when the game ends
    e.reset();
    std::string text;
    ASSERT_TRUE(engine::readFile(dir.path() / "window.json", text));
    const auto j = nlohmann::json::parse(text, nullptr, false);
    EXPECT_EQ(j.value("fullscreen", true), false) << text;
    EXPECT_EQ(j.value("width", 0), 400) << text;
    EXPECT_EQ(j.value("height", 0), 700) << text;
    EXPECT_EQ(j.value("x", 0), 60) << text;
    EXPECT_EQ(j.value("y", 0), 50) << text;
}

TEST_F(DesktopWindowTest, ARememberedWindowThatCannotBeUsedOpensAsANewOne) {
    struct Case {
        const char* name;
        const char* file;
        bool warns;
    };
    for (Case c : {Case{"damaged", "{\"x\": 1, ", true},
                   Case{"tiny", R"({"x":0,"y":0,"width":3,"height":3,"fullscreen":false})", true},
                   Case{"off every display",
                        R"({"x":90000,"y":90000,"width":400,"height":700,"fullscreen":false})", false}}) {
        SCOPED_TRACE(c.name);
        e.reset();
        ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "window.json", c.file));
        start([](Renderer& r, DesktopWindow& w) {
            r.setWindowSize(400, 700);
            w.restore(false, false);
        });
        EXPECT_EQ(e->log().contains("remembered window"), c.warns);
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(window(), &x, &y);
        SDL_GetWindowSize(window(), &width, &height);
        SDL_Rect bounds;
        ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
        EXPECT_LT(x, bounds.x + bounds.w);
        EXPECT_LT(y, bounds.y + bounds.h);
        EXPECT_GE(width, 100);
        EXPECT_FALSE(fullscreen());
    }
}

}  // namespace
