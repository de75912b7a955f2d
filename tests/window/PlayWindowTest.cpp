// The game in a real 540x960 window (run under Xvfb by ctest), played with the mouse as a player
// does: a level (the press and the drag in window pixels aim, the arrow shows, grows and turns, the
// release shoots, the coin drops in, the completion screen follows 1.25 s later and its Next
// button opens the next level), and the menus' road from a first launch to a trail worn in play.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Tweens.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "progress/LevelSelector.h"
#include "progress/SettingsController.h"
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

    /// A click of the left button on a window pixel.
    void click(SDL_Point at) {
        mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        mouse(SDL_MOUSEBUTTONUP, at.x, at.y);
        frame();
    }
    /// The window pixel where the main camera shows a scene object (a world-space button).
    SDL_Point onCamera(const char* name) {
        engine::Vec3 s = engine::Camera::main(*e)->worldToScreen(e->find(name)->transform().position());
        return {static_cast<int>(s.x / 2), static_cast<int>((1920 - s.y) / 2)};
    }
    /// Runs until the scene of that name is the active one.
    bool reach(const char* scene) {
        return framesUntil([&] { return e->activeSceneName() == scene; }, 30);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
};

}  // namespace

TEST_F(PlayWindow, TheMouseAimsShootsAndPotsAndNextOpensTheNextLevel) {
    e->prefs().setInt("FirstOpen", 2);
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
    // In game time; the window's frames are as long as the machine makes them, so a frame's slack:
    // on a loaded machine that is the longest frame the engine plays, not a fraction of it.
    EXPECT_GE(e->time().time - potted, 1.25 - 1e-3);
    EXPECT_LE(e->time().time - potted, 1.25 + engine::Time::kMaxFrameDelta + 1e-3);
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

TEST_F(PlayWindow, TheMenusRoadFromAFirstLaunchToATrailWornInPlay) {
    e->prefs().setInt("Coins", 22);
    e->loadSceneNow("HomeScene");
    for (int i = 0; i < 5; ++i) frame();
    auto* privacy = e->find("PrivacyPolicy")->getComponent<engine::Canvas>();
    ASSERT_EQ(privacy->sortingLayerName(), "PopUp") << "a first launch asks for the privacy notice";
    click(centreOf("PrivacyPolicy/PrivacyScreen/Card/I Agree Button"));
    EXPECT_EQ(privacy->sortingLayerName(), "Hidden");
    EXPECT_EQ(e->prefs().getInt("FirstOpen"), 1);

    // The settings button is a sprite on the camera's board: it slides the switches out.
    click(onCamera("Settings Button"));
    auto& settings = *e->find("Settings")->getComponent<SettingsController>();
    EXPECT_FALSE(settings.buttonClosed);
    // The slide is over and the buttons take presses again (a loaded machine makes frames long, so
    // no count of frames or seconds since the launch says when).
    engine::GameObject* musicButton = e->find("Music Button");
    ASSERT_TRUE(musicButton);
    ASSERT_TRUE(framesUntil(
        [&] {
            auto colliders = musicButton->getComponents<engine::Collider2D>();
            return !e->require<engine::Tweens>().isRunning(*musicButton, musicButton->name()) &&
                   !colliders.empty() && colliders[0]->enabled();
        },
        400));
    click(onCamera("Music Button"));
    EXPECT_EQ(e->prefs().getString("MusicPref"), "Off");

    click(centreOf("Canvas/HomeScreen/Play Button"));
    ASSERT_TRUE(reach("PlayScene"));
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 1);
    for (int i = 0; i < 3; ++i) frame();
    mouse(SDL_MOUSEBUTTONDOWN, 270, 510);
    for (int y = 522; y <= 574; y += 13) mouse(SDL_MOUSEMOTION, 270, y);
    mouse(SDL_MOUSEBUTTONUP, 270, 574);
    auto* pocket = CheckCollision::Instance.get();
    ASSERT_TRUE(framesUntil([&] { return pocket->TapToNextScreen->activeSelf(); }, 1500));
    for (int i = 0; i < 30; ++i) frame();
    click(centreOf("Canvas/TapToNextScreen/Card/Next Button"));
    ASSERT_TRUE(framesUntil([] { return LevelSelector::SELECTED_LEVEL == 2; }, 10));
    for (int i = 0; i < 3; ++i) frame();

    click(centreOf("Canvas/UIScreen/Levels Button"));
    ASSERT_TRUE(reach("LevelScene"));
    for (int i = 0; i < 3; ++i) frame();
    auto filled = [&](const std::string& level) {
        int n = 0;
        engine::GameObject* stars =
            e->find("Canvas/LevelScreen/Scroll View/Viewport/Page-1/" + level + "/LockStatus/Stars");
        for (size_t i = 0; stars && i < stars->childCount(); ++i)
            n += stars->child(i).getComponent<engine::Image>()->sprite()->name.find("Filled") !=
                 std::string::npos;
        return n;
    };
    EXPECT_EQ(filled("Level 1"), 3) << "the grid shows the new stars";
    EXPECT_EQ(filled("Level 2"), 0);

    click(centreOf("Canvas/LevelScreen/Back Button"));
    ASSERT_TRUE(reach("HomeScene"));
    for (int i = 0; i < 3; ++i) frame();
    click(centreOf("Canvas/HomeScreen/Shop Button"));
    ASSERT_TRUE(reach("ShopScene"));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(e->prefs().getInt("Coins"), 25);
    click(centreOf("Canvas/ShopScreen/Store/Trails/Trail 3"));  // 50 coins
    EXPECT_FALSE(e->findIncludingInactive("ActionPanel/PurchaseConfirmationPanel")->activeSelf()) << "locked";
    click(centreOf("Canvas/ShopScreen/Store/Trails/Trail 2"));  // 25 coins
    ASSERT_TRUE(e->findIncludingInactive("ActionPanel/PurchaseConfirmationPanel")->activeSelf());
    click(centreOf("ActionPanel/PurchaseConfirmationPanel/Card/Use Button"));
    EXPECT_EQ(e->prefs().getString("Selected_Trail"), "Trail 2");
    click(centreOf("Canvas/ShopScreen/Back Button"));
    ASSERT_TRUE(reach("HomeScene"));
    for (int i = 0; i < 3; ++i) frame();
    click(centreOf("Canvas/HomeScreen/Play Button"));
    ASSERT_TRUE(reach("PlayScene"));
    frame();
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 2);
    auto* trail = e->findWithTag("Striker")->getComponent<engine::TrailRenderer>();
    ASSERT_TRUE(trail && trail->material());
    EXPECT_EQ(trail->material()->name, "Trail 2");
}
