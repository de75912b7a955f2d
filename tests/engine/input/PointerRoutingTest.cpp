#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/UiTestKit.h"
#include "engine/input/InputSurface.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

/// Writes every pointer event it receives into a shared journal.
class Recorder : public ComponentOf<Recorder>,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
  public:
    std::vector<std::string>* journal = nullptr;
    std::vector<PointerEvent> events;

    void note(const char* what, const PointerEvent& e) {
        if (journal) journal->push_back(gameObject().name() + " " + what);
        events.push_back(e);
    }
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }
    void onBeginDrag(const PointerEvent& e) override { note("begin", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onEndDrag(const PointerEvent& e) override { note("end", e); }
};

/// Only clicks.
class ClickOnly : public ComponentOf<ClickOnly>, public PointerClickHandler {
  public:
    int clicks = 0;
    void onPointerClick(const PointerEvent&) override { ++clicks; }
};

struct TopmostCase {
    const char* name;
    // Set-up of the two overlapping buttons A (made first) and B.
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    bool sameCanvas;
    void (*tweakB)(Button& b);
    int wantA, wantB;
    Vec2 at{300, 300};  // inside both unless said
};

void none(Button&) {}
void noRaycast(Button& b) {
    b.targetGraphic()->setRaycastTarget(false);
}
void imageOff(Button& b) {
    b.targetGraphic()->setEnabled(false);
}
void inactive(Button& b) {
    b.gameObject().setActive(false);
}
void clear(Button& b) {
    b.targetGraphic()->setColor(Color::clear());
}

const TopmostCase kTopmost[] = {
    {"later sibling is on top", "Default", 0, "Default", 0, true, none, 0, 1},
    {"later canvas is on top", "Default", 0, "Default", 0, false, none, 0, 1},
    {"pop-up layer beats default", "PopUp", 0, "Default", 0, false, none, 1, 0},
    {"higher order within a layer", "Default", 5, "Default", 0, false, none, 1, 0},
    {"layer before order", "PopUp", -10, "Default", 10, false, none, 1, 0},
    {"hidden canvas is never hit", "Default", 0, "Hidden", 0, false, none, 1, 0},
    {"hidden canvas alone", "Default", 0, "Hidden", 0, false, none, 0, 0, {450, 450}},
    {"not a raycast target", "Default", 0, "Default", 0, true, noRaycast, 1, 0},
    {"picture switched off", "Default", 0, "Default", 0, true, imageOff, 1, 0},
    {"inactive object", "Default", 0, "Default", 0, true, inactive, 1, 0},
    {"invisible but a target", "Default", 0, "Default", 0, true, clear, 0, 1},
};

}  // namespace

TEST(PointerRouting, ClickLandsOnTheTopmostTargetOnly) {
    for (const auto& c : kTopmost) {
        SCOPED_TRACE(c.name);
        uitest::UiKit kit;
        auto& ca = kit.canvas("CanvasA", c.layerA, c.orderA);
        auto& cb = c.sameCanvas ? ca : kit.canvas("CanvasB", c.layerB, c.orderB);
        int a = 0, b = 0;
        kit.button(ca.gameObject(), "A", {100, 100, 300, 300}, a);
        auto& bb = kit.button(cb.gameObject(), "B", {200, 200, 300, 300}, b);
        c.tweakB(bb);
        kit.tap(c.at);
        EXPECT_EQ(a, c.wantA);
        EXPECT_EQ(b, c.wantB);
    }
}

TEST(PointerRouting, PopUpTakesTapsOnlyWhileShown) {
    uitest::UiKit kit;
    auto& main = kit.canvas("Main");
    auto& popup = kit.canvas("Privacy", "Hidden");
    int below = 0, agree = 0;
    kit.button(main.gameObject(), "Play", {0, 0, 1080, 1920}, below);
    kit.image(popup.gameObject(), "Background", {0, 0, 1080, 1920});  // blocks what is under it
    kit.button(popup.gameObject(), "IAgree", {340, 800, 400, 200}, agree);

    kit.tap({540, 900});
    EXPECT_EQ(below, 1);
    popup.setSortingLayerName("PopUp");
    kit.tap({540, 900});
    kit.tap({100, 100});  // the pop-up's background takes it: nothing below reacts
    EXPECT_EQ(agree, 1);
    EXPECT_EQ(below, 1);
    popup.setSortingLayerName("Hidden");
    kit.tap({540, 900});
    EXPECT_EQ(below, 2);
    EXPECT_EQ(agree, 1);

    popup.setSortingLayerName("Backdrop");  // unknown: logged, drawn as "Default"
    EXPECT_EQ(popup.sortingLayerName(), "Default");
    EXPECT_TRUE(kit.e.log().contains("Backdrop"));
}

TEST(PointerRouting, DragSendsBeginDragEndAndNoClick) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    std::vector<std::string> journal;
    auto& img = kit.image(canvas.gameObject(), "Pad", {0, 0, 1080, 1920});
    auto& rec = img.gameObject().addComponent<Recorder>();
    rec.journal = &journal;
    kit.input.injectDrag({100, 100}, {100, 400}, 3);
    kit.settle();
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad down", "Pad begin", "Pad drag", "Pad drag", "Pad drag",
                                                 "Pad drag", "Pad up", "Pad end"}));
    // The injected drag begins exactly at its `from` point; the press went down just before it.
    const PointerEvent& begin = rec.events[1];
    EXPECT_EQ(begin.pointerId, -1);
    EXPECT_EQ(begin.pressPosition, (Vec2{100, 100 - Input::kDragLead}));
    EXPECT_EQ(begin.position, (Vec2{100, 100}));
    EXPECT_EQ(rec.events[4].delta, (Vec2{0, 100}));
    EXPECT_TRUE(rec.events[4].dragging);
    EXPECT_EQ(rec.events[5].position, (Vec2{100, 400}));

    // A small wobble below the drag threshold is still a click.
    journal.clear();
    kit.input.injectDrag({100, 100}, {105, 104}, 2);
    kit.settle();
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad down", "Pad up", "Pad click"}));
}

TEST(PointerRouting, EventsBubbleToTheNearestHandlerAbove) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    int clicks = 0;
    auto& button = kit.button(canvas.gameObject(), "Level 7", {0, 0, 200, 200}, clicks);
    auto& label = kit.image(button.gameObject(), "Number", {50, 50, 100, 100});
    kit.tap({100, 100});
    EXPECT_EQ(kit.input.hitTest({100, 100}), &label.gameObject());
    EXPECT_EQ(clicks, 1);

    // Released over something else: no click.
    int other = 0;
    kit.button(canvas.gameObject(), "Other", {500, 0, 200, 200}, other);
    kit.input.injectDrag({100, 100}, {600, 100}, 2);
    kit.settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
}

TEST(PointerRouting, FingersArePointersOfTheirOwn) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    int left = 0, right = 0;
    kit.button(canvas.gameObject(), "Left", {0, 0, 500, 500}, left);
    kit.button(canvas.gameObject(), "Right", {580, 0, 500, 500}, right);
    kit.input.injectTouches({{1, {100, 100}, {}, TouchPhase::Began}, {2, {900, 100}, {}, TouchPhase::Began}});
    kit.input.injectTouches({{1, {100, 100}, {}, TouchPhase::Ended}});
    kit.input.injectTouches({{2, {900, 100}, {}, TouchPhase::Ended}});
    kit.settle();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

TEST(PointerRouting, SurfaceTakesWhatNothingElseTakes) {
    uitest::UiKit kit;
    std::vector<std::string> journal;
    auto& low = kit.e.createObject("LowSurface");
    low.addComponent<InputSurface>();
    low.addComponent<Recorder>().journal = &journal;
    auto& high = kit.e.createObject("Surface");
    high.addComponent<InputSurface>().setPriority(1);
    high.addComponent<Recorder>().journal = &journal;
    auto& canvas = kit.canvas("Canvas");
    int pause = 0;
    kit.button(canvas.gameObject(), "Pause", {0, 1700, 200, 200}, pause);

    kit.tap({540, 960});
    kit.tap({100, 1800});  // the UI button is above every surface
    EXPECT_EQ(journal, (std::vector<std::string>{"Surface down", "Surface up", "Surface click"}));
    EXPECT_EQ(pause, 1);
}

TEST(PointerRouting, SpriteWithColliderAndHandlerIsATarget) {
    uitest::UiKit kit;
    auto& cam = kit.e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.addComponent<Camera>().setOrthographicSize(5);  // 192 px per unit, (0, 0) at the centre
    auto& surface = kit.e.createObject("Surface");
    surface.addComponent<InputSurface>();
    auto& surfaceClicks = surface.addComponent<ClickOnly>();

    auto& music = kit.e.createObject("MusicButton");
    music.transform().setPosition({2, 0, 0});
    music.addComponent<BoxCollider2D>().setSize({1, 1});
    auto& musicClicks = music.addComponent<ClickOnly>();
    auto& wall = kit.e.createObject("Wall");  // a collider without handlers does not block
    wall.transform().setPosition({-2, 0, 0});
    wall.addComponent<BoxCollider2D>().setSize({1, 1});

    kit.tap({540 + 2 * 192, 960});
    kit.tap({540 - 2 * 192, 960});
    EXPECT_EQ(musicClicks.clicks, 1);
    EXPECT_EQ(surfaceClicks.clicks, 1);

    music.getComponent<BoxCollider2D>()->setEnabled(false);  // switched off while it slides
    kit.tap({540 + 2 * 192, 960});
    EXPECT_EQ(musicClicks.clicks, 1);
    EXPECT_EQ(surfaceClicks.clicks, 2);
}

TEST(PointerRouting, OfStackedSpriteButtonsTheOneDrawnOnTopTakesThePress) {
    struct Stack {
        const char* name;
        int orderBack, orderFront;  // sorting orders of the one made first and the one made second
        bool frontRendered;         // the second one has a sprite renderer at all
        int wantFirst, wantSecond;
    };
    const Stack cases[] = {
        {"made later and drawn on top", 1, 3, true, 0, 1},
        {"made earlier but drawn on top", 3, 1, true, 1, 0},
        {"equal orders: the first found", 2, 2, true, -1, -1},
        {"no picture ranks below any picture", 0, 0, false, 1, 0},
    };
    for (const Stack& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::UiKit kit;
        auto& cam = kit.e.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        cam.addComponent<Camera>().setOrthographicSize(5);
        auto button = [&](const char* name, int order, bool rendered) -> ClickOnly& {
            auto& o = kit.e.createObject(name);
            if (rendered) {
                auto& r = o.addComponent<SpriteRenderer>();
                r.setSprite(kit.e.require<SpriteAssets>().whiteSprite());
                r.setSortingOrder(order);
            }
            o.addComponent<BoxCollider2D>().setSize({1, 1});
            return o.addComponent<ClickOnly>();
        };
        auto& first = button("Sound", c.orderBack, true);
        auto& second = button("Settings", c.orderFront, c.frontRendered);
        kit.tap({540, 960});
        if (c.wantFirst < 0) {
            EXPECT_EQ(first.clicks + second.clicks, 1);
        } else {
            EXPECT_EQ(first.clicks, c.wantFirst);
            EXPECT_EQ(second.clicks, c.wantSecond);
        }
    }
}
