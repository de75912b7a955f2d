#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../ui/UiTestKit.h"
#include "engine/input/InputSurface.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;

namespace {

class ClickOnly : public ComponentOf<ClickOnly>, public PointerClickHandler {
  public:
    int clicks = 0;
    void onPointerClick(const PointerEvent&) override { ++clicks; }
};

/// A home screen: a Play button, a settings panel, a privacy pop-up, and a sprite button.
struct Home {
    uitest::UiKit kit;
    Canvas* main = nullptr;
    Canvas* popup = nullptr;
    int play = 0, agree = 0, shop = 0, inView = 0, halfInView = 0, below = 0;

    Home() {
        main = &kit.canvas("Canvas");
        popup = &kit.canvas("Privacy", "Hidden");
        kit.button(main->gameObject(), "Play", {340, 800, 400, 200}, play);
        auto& shopButton = kit.button(main->gameObject(), "Shop", {340, 500, 400, 200}, shop);
        kit.image(shopButton.gameObject(), "Badge", {150, 75, 100, 50});  // inside, leaves taps to the button
        kit.button(popup->gameObject(), "IAgree", {340, 800, 400, 200}, agree);
        int unused = 0;
        kit.button(main->gameObject(), "Offscreen", {340, 2000, 400, 200}, unused);
        auto& cover = kit.image(main->gameObject(), "Cover", {0, 1200, 1080, 300});
        kit.button(main->gameObject(), "Hidden Under Cover", {340, 1250, 400, 200}, unused);
        cover.gameObject().setAsLastSibling();
        // A list clipped by its viewport (x 560..1080, y 100..400): one row in view, one half in view, one
        // below the fold.
        auto& viewport = kit.image(main->gameObject(), "Viewport", {560, 100, 520, 300});
        viewport.gameObject().addComponent<RectMask2D>();
        kit.button(viewport.gameObject(), "Row In View", {20, 150, 300, 100}, inView);
        kit.button(viewport.gameObject(), "Row Half In View", {200, 270, 300, 100}, halfInView);
        kit.button(viewport.gameObject(), "Row Below", {20, -200, 300, 100}, below);

        auto& cam = kit.e.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        cam.addComponent<Camera>();
        auto& music = kit.e.createObject("MusicButton");
        music.transform().setPosition({-2, -3, 0});
        music.addComponent<BoxCollider2D>();
        music.addComponent<ClickOnly>();
        kit.e.frame();
    }
};

struct FailCase {
    const char* name;
    std::function<void(Home&)> setUp;
    const char* target;
    const char* reason;  // part of the error text
};

const FailCase kFailures[] = {
    {"missing", [](Home&) {}, "Nope", "no object 'Nope'"},
    {"inactive", [](Home& h) { h.kit.e.find("Play")->setActive(false); }, "Play", "inactive"},
    {"on a hidden canvas", [](Home&) {}, "Privacy/IAgree", "\"Hidden\" canvas"},
    {"picture switched off", [](Home& h) { h.kit.e.find("Play")->getComponent<Image>()->setEnabled(false); },
     "Play", "picture switched off"},
    {"canvas switched off", [](Home& h) { h.main->setEnabled(false); }, "Play", "switched off"},
    {"covered by a pop-up", [](Home& h) { h.popup->setSortingLayerName("PopUp"); }, "Canvas/Play",
     "covered by 'Privacy/IAgree'"},
    {"covered by a sibling", [](Home&) {}, "Hidden Under Cover", "covered by 'Canvas/Cover'"},
    {"off screen", [](Home&) {}, "Offscreen", "off screen"},
    {"clipped away by its viewport", [](Home&) {}, "Row Below",
     "outside the visible area of 'Canvas/Viewport' (scroll it into view first)"},
    {"collider switched off",
     [](Home& h) { h.kit.e.find("MusicButton")->getComponent<BoxCollider2D>()->setEnabled(false); },
     "MusicButton", "collider switched off"},
    {"not a target at all", [](Home& h) { h.kit.e.createObject("Plain"); }, "Plain", "neither a UI element"},
};

}  // namespace

TEST(TapObject, FailsWithAClearReason) {
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.name);
        Home h;
        c.setUp(h);
        std::string error;
        EXPECT_FALSE(h.kit.input.tapObject(c.target, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(h.kit.input.isPointerQueueEmpty());  // nothing was queued
    }
}

TEST(TapObject, TapsReachTheirObject) {
    Home h;
    std::string error;
    ASSERT_TRUE(h.kit.input.tapObject("Play", error)) << error;
    EXPECT_FALSE(h.kit.input.isPointerQueueEmpty());
    h.kit.settle();
    EXPECT_EQ(h.play, 1);

    ASSERT_TRUE(h.kit.input.tapObject("Shop", error))
        << error;  // its badge is in the way but leaves it the tap
    h.kit.settle();
    EXPECT_EQ(h.shop, 1);

    ASSERT_TRUE(h.kit.input.tapObject("MusicButton", error)) << error;
    h.kit.settle();
    EXPECT_EQ(h.kit.e.find("MusicButton")->getComponent<ClickOnly>()->clicks, 1);

    // Once the pop-up shows, its button can be tapped by reference.
    h.popup->setSortingLayerName("PopUp");
    GameObject* agree = h.kit.e.find("Privacy/IAgree");
    ASSERT_NE(agree, nullptr);
    ASSERT_TRUE(h.kit.input.tapObject(*agree, error)) << error;
    h.kit.settle();
    EXPECT_EQ(h.agree, 1);
    EXPECT_EQ(h.play, 1);

    // A destroyed object is refused.
    h.kit.e.destroy(*agree);
    EXPECT_FALSE(h.kit.input.tapObject(*agree, error));
    EXPECT_NE(error.find("gone"), std::string::npos);
}

TEST(TapObject, ARowPartlyInItsViewportIsTappedInItsVisiblePart) {
    Home h;
    std::string error;
    ASSERT_TRUE(h.kit.input.tapObject("Row In View", error)) << error;
    h.kit.settle();
    // Its middle (y 420) lies past the viewport's top edge (400): the finger goes to what shows.
    ASSERT_TRUE(h.kit.input.tapObject("Row Half In View", error)) << error;
    h.kit.settle();
    EXPECT_EQ(h.inView, 1);
    EXPECT_EQ(h.halfInView, 1);
    EXPECT_EQ(h.below, 0);
}

TEST(TapObject, FullScreenSurfaceIsTappedAtTheCentre) {
    uitest::UiKit kit;
    auto& surface = kit.e.createObject("DragArea");
    surface.addComponent<InputSurface>();
    auto& clicks = surface.addComponent<ClickOnly>();
    std::string error;
    ASSERT_TRUE(kit.input.tapObject(surface, error)) << error;
    kit.settle();
    EXPECT_EQ(clicks.clicks, 1);
}
