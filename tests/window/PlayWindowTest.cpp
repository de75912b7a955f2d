// A level played in a real 540x960 window (run under Xvfb by ctest) with the mouse, as a player
// does: the press and the drag in window pixels aim (the arrow shows, grows and turns), the
// release shoots, the coin drops in, the completion screen follows 1.25 s later and its Next
// button opens the next level.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "progress/LevelSelector.h"
#include "scenes/GameScenes.h"
#include "support/TestEngine.h"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

class PlayWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "these tests need an X display (ctest runs them under Xvfb)";
        static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(video) << SDL_GetError();
    }
    void SetUp() override {
        // Rooms of the tests' own: room 1 has the striker at (0, -4), the coin straight above it and
        // the pocket above that.
        fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
        fs::copy_file(fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/levels/rooms.json",
                      assets / "Resources" / "Json" / "save.json");
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = assets;
        o.headless = false;
        e = std::make_unique<engine::Engine>(o);
        e->prefs().setInt("FirstOpen", 2);
        RegisterGameScenes(*e);
        auto& renderer = e->require<engine::Renderer>();
        renderer.setWindowSize(540, 960);
        std::string error;
        ASSERT_TRUE(renderer.openWindow(&error)) << error;
        int w = 0, h = 0;
        SDL_GetWindowSize(renderer.window(), &w, &h);
        ASSERT_EQ(w, 540);
        ASSERT_EQ(h, 960);
    }
    void TearDown() override { e.reset(); }

    /// A frame a little later in real time, as the window's loop runs them.
    void frame() {
        SDL_Delay(5);
        e->frame();
    }
    bool framesUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) frame();
        return done();
    }
    /// A mouse event of the left button at a point of the window, in window pixels.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        SDL_Window* window = e->require<engine::Renderer>().window();
        if (type == SDL_MOUSEMOTION) {
            ev.motion.windowID = SDL_GetWindowID(window);
            ev.motion.x = x;
            ev.motion.y = y;
            ev.motion.state = SDL_BUTTON_LMASK;
        } else {
            ev.button.windowID = SDL_GetWindowID(window);
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = x;
            ev.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
        frame();
    }
    /// The window pixel at the centre of a screen element (the logical screen is twice the window).
    SDL_Point centreOf(const char* path) {
        auto* rt = e->find(path)->getComponent<engine::RectTransform>();
        engine::ScreenRect r = rt->worldRect();
        return {static_cast<int>((r.x + r.width / 2) / 2),
                static_cast<int>((1920 - (r.y + r.height / 2)) / 2)};
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
};

}  // namespace

TEST_F(PlayWindow, TheMouseAimsShootsAndPotsAndNextOpensTheNextLevel) {
    LevelSelector::SELECTED_LEVEL = 1;
    e->loadSceneNow("PlayScene");
    for (int i = 0; i < 5; ++i) frame();
    auto& aim = *e->find("Drag Area")->getComponent<DragFromAnywhere>();

    // Press below the middle and pull down: 64 window pixels are 128 logical ones, one world unit.
    // The first move (4 window pixels, 8 logical ones) is within the drag threshold.
    mouse(SDL_MOUSEBUTTONDOWN, 270, 510);
    for (int y = 514; y <= 546; y += 8) mouse(SDL_MOUSEMOTION, 270, y);
    ASSERT_TRUE(aim.ArrowVisible->activeSelf()) << "the drag shows the arrow";
    const float halfway = aim.ArrowFiller->transform().localScale().x;
    for (int y = 554; y <= 574; y += 10) mouse(SDL_MOUSEMOTION, 270, y);
    EXPECT_GT(aim.ArrowFiller->transform().localScale().x, halfway) << "the gauge grows with the drag";
    EXPECT_NEAR(aim.ArrowVisible->transform().localEulerAngles().z, 270, 0.5f) << "turned to the drag, down";
    // Measured from where the drag began: the first point 10 logical pixels from the press, at window
    // row 522 (24 logical pixels below it), so the drag is (574 - 522) x 2 = 104 logical pixels.
    EXPECT_NEAR(aim.diff.y, -104.0f / 128, 0.01f);
    EXPECT_NEAR(aim.diff.x, 0, 0.01f);
    mouse(SDL_MOUSEBUTTONUP, 270, 574);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_FALSE(aim.ArrowVisible->activeSelf());

    ASSERT_TRUE(framesUntil([] { return CheckCollision::IsGameOver; }, 600)) << "the coin drops in";
    const double potted = e->time().time;
    auto* pocket = CheckCollision::Instance.get();
    ASSERT_TRUE(framesUntil([&] { return pocket->TapToNextScreen->activeSelf(); }, 1000));
    // In game time; the window's frames are as long as the machine makes them, so a frame's slack.
    EXPECT_GE(e->time().time - potted, 1.25 - 1e-3);
    EXPECT_LT(e->time().time - potted, 1.25 + 0.25);
    EXPECT_EQ(e->prefs().getInt("Coins"), 3);

    for (int i = 0; i < 30; ++i) frame();  // the card has settled
    SDL_Point next = centreOf("Canvas/TapToNextScreen/Card/Next Button");
    mouse(SDL_MOUSEBUTTONDOWN, next.x, next.y);
    mouse(SDL_MOUSEBUTTONUP, next.x, next.y);
    ASSERT_TRUE(framesUntil([] { return LevelSelector::SELECTED_LEVEL == 2; }, 10));
    frame();
    EXPECT_EQ(e->activeSceneName(), "PlayScene");
    EXPECT_EQ(e->prefs().getInt("LastLevel"), 2) << "the loader stored the level it opened";
}
