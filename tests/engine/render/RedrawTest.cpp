// A window draws and presents a frame only when its picture differs from the one it shows, and a
// run knows when its next work is due, so that a window at rest sleeps instead of drawing the same
// picture sixty times a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "RenderFixtures.h"
#include "engine/anim/Tweens.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Tilemap.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

using namespace render_test;

namespace {

/// A windowed engine on SDL's dummy video driver (a software renderer on the window's surface).
struct Window {
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
    engine::Renderer* renderer = nullptr;
    Window() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto o = testing_support::testOptions(dir.path());
        o.headless = false;
        e = std::make_unique<engine::Engine>(o);
        renderer = &e->require<engine::Renderer>();
        renderer->setWindowSize(540, 960);
        e->setRendering(true);
    }
    long long drawn() const { return renderer->framesDrawn(); }
    /// What the window shows at a logical point (y up): its own surface, not a fresh drawing.
    Color shown(Vec2 at) const {
        SDL_Surface* s = SDL_GetWindowSurface(renderer->window());
        const SDL_Rect box = renderer->letterbox();
        const int x = box.x + static_cast<int>(at.x * box.w / engine::kLogicalWidth);
        const int y =
            box.y + static_cast<int>((engine::kLogicalHeight - at.y) * box.h / engine::kLogicalHeight);
        Uint32 pixel = 0;
        SDL_LockSurface(s);
        std::memcpy(&pixel,
                    static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, s->format, &r, &g, &b);
        return Color::bytes(r, g, b);
    }
};

engine::GameObject& object(engine::Engine& e, const char* name) {
    engine::GameObject* o = e.findIncludingInactive(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

/// Drawn in a screen pass from its own state, as the overlays of the stand-ins are.
struct Overlay {
    Color color = Color::bytes(240, 240, 240);
};

struct ChangeCase {
    const char* name;
    std::function<void(engine::Engine&, Overlay&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class Redraw : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Redraw, OneFrameAfterEachChangeAndNoneWhileNothingChanges) {
    Window w;
    engine::Engine& e = *w.e;
    addCamera(e);
    addSprite(e, solidSprite(Color::red()), {0, 0, 0}, 0, "Piece");
    auto& tiles = e.createObject("TileMap 1");
    tiles.addComponent<engine::Tilemap>();
    tiles.addComponent<engine::TilemapRenderer>();
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& label = e.createObject("Title", &canvas);
    label.addComponent<engine::RectTransform>().placeInParent({100, 100, 600, 100});
    label.addComponent<engine::Label>().setText("Level 1");
    auto overlay = std::make_shared<Overlay>();
    w.renderer->addScreenPass(500, [overlay](engine::RenderContext& c) {
        c.fillRect({100, 1700, 880, 120}, overlay->color);
    });
    for (int i = 0; i < 3; ++i) e.frame();
    const long long settled = w.drawn();
    ASSERT_GE(settled, 1);
    for (int i = 0; i < 10; ++i) e.frame();
    EXPECT_EQ(w.drawn(), settled) << "nothing changed: nothing drawn";
    EXPECT_EQ(e.secondsUntilWork(), engine::Module::kNoWork) << "and nothing to wait for";

    GetParam().change(e, *overlay);
    e.frame();
    EXPECT_EQ(w.drawn(), settled + 1) << "the change is drawn";
    EXPECT_EQ(e.secondsUntilWork(), 0) << "a frame after a change follows at the frame rate";
    for (int i = 0; i < 5; ++i) e.frame();
    EXPECT_EQ(w.drawn(), settled + 1) << "and then nothing more";
    EXPECT_EQ(e.secondsUntilWork(), engine::Module::kNoWork);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Redraw,
    ::testing::Values(
        ChangeCase{"Moved",
                   [](engine::Engine& e, Overlay&) {
                       object(e, "Piece").transform().setPosition({1, 0, 0});
                   }},
        ChangeCase{"Recoloured",
                   [](engine::Engine& e, Overlay&) {
                       object(e, "Piece").getComponent<engine::SpriteRenderer>()->setColor(Color::blue());
                   }},
        ChangeCase{"PicturePixelsChanged",
                   [](engine::Engine& e, Overlay&) {
                       auto sprite = object(e, "Piece").getComponent<engine::SpriteRenderer>()->sprite();
                       engine::Texture& texture = *sprite->texture;
                       texture.setPixel(50, 50, Color::green());
                       texture.markChanged();
                   }},
        ChangeCase{"SwitchedOff", [](engine::Engine& e, Overlay&) { object(e, "Piece").setActive(false); }},
        ChangeCase{"RendererOff",
                   [](engine::Engine& e, Overlay&) {
                       object(e, "Piece").getComponent<engine::SpriteRenderer>()->setEnabled(false);
                   }},
        ChangeCase{"Made",
                   [](engine::Engine& e, Overlay&) {
                       addSprite(e, solidSprite(Color::green()), {2, 2, 0});
                   }},
        ChangeCase{"Destroyed", [](engine::Engine& e, Overlay&) { e.destroy(object(e, "Piece")); }},
        ChangeCase{
            "TileSet",
            [](engine::Engine& e, Overlay&) {
                auto wall = std::make_shared<engine::Tile>(engine::Tile{"Wall", solidSprite(Color::white())});
                object(e, "TileMap 1").getComponent<engine::Tilemap>()->setTile({0, 0, 0}, wall);
            }},
        ChangeCase{"TextChanged",
                   [](engine::Engine& e, Overlay&) {
                       object(e, "Title").getComponent<engine::Label>()->setText("Level 2");
                   }},
        ChangeCase{
            "CameraBackground",
            [](engine::Engine& e, Overlay&) {
                object(e, "Main Camera").getComponent<engine::Camera>()->setBackgroundColor(Color::white());
            }},
        ChangeCase{"OverlayStateChanged",
                   [](engine::Engine&, Overlay& o) { o.color = Color::bytes(20, 120, 220); }},
        ChangeCase{"WindowUncovered",
                   [](engine::Engine& e, Overlay&) {
                       SDL_Event ev{};
                       ev.type = SDL_WINDOWEVENT;
                       ev.window.event = SDL_WINDOWEVENT_EXPOSED;
                       ev.window.windowID = SDL_GetWindowID(e.require<engine::Renderer>().window());
                       SDL_PushEvent(&ev);
                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Redraw, TheWindowShowsTheLatestPictureAfterFramesThatDrewNothing) {
    Window w;
    engine::Engine& e = *w.e;
    addCamera(e, 9.6f, {}, Color::bytes(30, 60, 90));
    auto& piece = addSprite(e, solidSprite(Color::white(), 200), {0, 0, 0}, 0, "Piece");
    const Vec2 centre{540, 960};
    // Each colour twice in a row: the second set changes nothing and draws nothing, yet the window
    // keeps showing it; going back to an earlier colour is a change again.
    const Color colours[] = {Color::red(), Color::red(), Color::green(), Color::red(), Color::red()};
    for (Color c : colours) {
        const long long before = w.drawn();
        piece.setColor(c);
        e.frame();
        e.frame();
        EXPECT_LE(w.drawn(), before + 1);
        EXPECT_TRUE(near(w.shown(centre), c, 3.0f / 255));
        EXPECT_TRUE(near(w.shown({540, 1800}), Color::bytes(30, 60, 90), 3.0f / 255)) << "background";
    }
}

TEST(Redraw, ATextureReplacedByANewOneAtTheSameAddressIsDrawn) {
    Window w;
    engine::Engine& e = *w.e;
    addCamera(e);
    auto& piece = addSprite(e, solidSprite(Color::red(), 200), {0, 0, 0}, 0, "Piece");
    e.frame();
    // The old picture goes before the new one is made: the allocator may hand the new one the
    // same place, and the frame must still see a different picture.
    for (Color c : {Color::green(), Color::blue(), Color::red()}) {
        piece.setSprite(nullptr);
        piece.setSprite(solidSprite(c, 200));
        e.frame();
        EXPECT_TRUE(near(w.shown({540, 960}), c, 3.0f / 255));
    }
}

// What a run waits for while nothing changes.
struct WorkCase {
    const char* name;
    std::function<void(engine::Engine&, engine::Component&)> start;
    double dueMin, dueMax;  // real seconds until work, right after one more frame
};

void PrintTo(const WorkCase& c, std::ostream* os) {
    *os << c.name;
}

class Owner : public engine::ComponentOf<Owner> {};

class Work : public ::testing::TestWithParam<WorkCase> {};

TEST_P(Work, NextWorkIsDueWhenItsWaitEnds) {
    testing_support::TestEngine t;
    auto& owner = t->createObject("Owner").addComponent<Owner>();
    t->runFrames(2);
    EXPECT_EQ(t->secondsUntilWork(), engine::Module::kNoWork) << "an empty scene waits for nothing";
    GetParam().start(*t, owner);
    t->frame();
    const double due = t->secondsUntilWork();
    EXPECT_GE(due, GetParam().dueMin);
    EXPECT_LE(due, GetParam().dueMax);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, Work,
    ::testing::Values(
        WorkCase{"RoutineWaitingSeconds",
                 [](engine::Engine&, engine::Component& c) {
                     c.startRoutine([]() -> engine::Routine { co_await engine::WaitSeconds{2}; }());
                 },
                 2 - 2.0 / 60 - 1e-6, 2},
        WorkCase{"RoutineWaitingSecondsAtHalfSpeed",
                 [](engine::Engine& e, engine::Component& c) {
                     e.mutableTime().timeScale = 0.5f;
                     c.startRoutine([]() -> engine::Routine { co_await engine::WaitSeconds{2}; }());
                 },
                 4 - 2.0 / 60 - 1e-6, 4},
        WorkCase{"RoutineWaitingSecondsWhileTimeStands",
                 [](engine::Engine& e, engine::Component& c) {
                     e.mutableTime().timeScale = 0;
                     c.startRoutine([]() -> engine::Routine { co_await engine::WaitSeconds{2}; }());
                 },
                 engine::Module::kNoWork, engine::Module::kNoWork},
        WorkCase{"RoutineWaitingRealSeconds",
                 [](engine::Engine& e, engine::Component& c) {
                     e.mutableTime().timeScale = 0;
                     c.startRoutine([]() -> engine::Routine { co_await engine::WaitSecondsRealtime{1}; }());
                 },
                 1 - 2.0 / 60 - 1e-6, 1},
        WorkCase{"RoutineEveryFrame",
                 [](engine::Engine&, engine::Component& c) {
                     c.startRoutine([]() -> engine::Routine {
                         for (;;) co_await engine::NextFrame{};
                     }());
                 },
                 0, 0},
        WorkCase{"RoutineWaitingForACondition",
                 [](engine::Engine&, engine::Component& c) {
                     c.startRoutine(
                         []() -> engine::Routine { co_await engine::WaitUntil{[] { return false; }}; }());
                 },
                 engine::Module::kNoWork, engine::Module::kNoWork},
        WorkCase{"Tween",
                 [](engine::Engine& e, engine::Component& c) {
                     engine::Tween tw;
                     tw.to = {1, 1};
                     tw.duration = 2;
                     e.require<engine::Tweens>().run(c.gameObject(), "Move", tw);
                 },
                 0, 0},
        WorkCase{"MovingBody",
                 [](engine::Engine&, engine::Component& c) {
                     c.gameObject().addComponent<engine::CircleCollider2D>();
                     c.gameObject().addComponent<engine::Rigidbody2D>().setVelocity({1, 0});
                 },
                 0, 0},
        WorkCase{"InjectedDrag",
                 [](engine::Engine& e, engine::Component&) {
                     e.require<engine::Input>().injectDrag({100, 100}, {400, 100}, 10);
                 },
                 0, 0},
        WorkCase{"PostedFunction",
                 [](engine::Engine& e, engine::Component&) { e.post([&e] { e.post([] {}); }); }, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Work, ATweenAndABodyStopAskingOnceTheyAreDone) {
    testing_support::TestEngine t;
    auto& o = t->createObject("Ball");
    o.addComponent<engine::CircleCollider2D>();
    auto& rb = o.addComponent<engine::Rigidbody2D>();
    rb.setGravityScale(0);
    rb.setVelocity({1, 0});
    engine::Tween tw;
    tw.to = {1, 1};
    tw.duration = 0.5f;
    t->require<engine::Tweens>().run(o, "Fade", tw);
    t->frame();
    EXPECT_EQ(t->secondsUntilWork(), 0);
    rb.setVelocity({0, 0});
    t->runSeconds(1);  // the tween ends; Box2D puts the body to sleep after half a second at rest
    EXPECT_TRUE(rb.isSleeping());
    EXPECT_EQ(t->secondsUntilWork(), engine::Module::kNoWork);
}

}  // namespace
