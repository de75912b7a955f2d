#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestKit.h"

using namespace engine;
using uitest::expectRect;

namespace {

struct PlacementCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    ScreenRect expected;  // on the 1080x1920 screen, y up
};

// Hand-worked placements inside a root canvas.
const PlacementCase kPlacements[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
    {"centre shifted", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -60}, {200, 100}, {470, 850, 200, 100}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {970, 1850, 100, 50}},
    {"pivot at top", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {100, 100}, {490, 860, 100, 100}},
    {"pivot off centre", {0, 0}, {0, 0}, {0.25f, 0.75f}, {100, 100}, {40, 80}, {90, 40, 40, 80}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1060, 1880}},
    {"stretched, shifted", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 5}, {-20, -40}, {15, 25, 1060, 1880}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200}, {0, 1620, 1080, 200}},
    {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 540, 1920}},
    {"split anchors use the pivot",
     {0.25f, 0.25f},
     {0.75f, 0.75f},
     {1, 0},
     {0, 0},
     {100, 0},
     {170, 480, 640, 960}},
};

}  // namespace

TEST(RectTransform, AnchorsAndPivotPlaceTheRect) {
    for (const auto& c : kPlacements) {
        SCOPED_TRACE(c.name);
        uitest::UiKit kit;
        auto& canvas = kit.canvas("Canvas");
        auto& rt = kit.e.createObject("E", &canvas.gameObject()).addComponent<RectTransform>();
        rt.setAnchorMin(c.anchorMin);
        rt.setAnchorMax(c.anchorMax);
        rt.setPivot(c.pivot);
        rt.setAnchoredPosition(c.anchoredPosition);
        rt.setSizeDelta(c.sizeDelta);
        expectRect(rt.worldRect(), c.expected);
        // The Transform follows: its world position is the pivot's place on screen.
        Vec3 p = rt.transform().position();
        EXPECT_NEAR(p.x, c.expected.x + c.pivot.x * c.expected.width, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y + c.pivot.y * c.expected.height, 1e-3f);
    }
}

TEST(RectTransform, SettersGiveTheSameRectInAnyOrder) {
    // The same values set in every order of the five setters land on the same rectangle.
    int order[5] = {0, 1, 2, 3, 4};
    ScreenRect first{};
    bool haveFirst = false;
    do {
        uitest::UiKit kit;
        auto& canvas = kit.canvas("Canvas");
        auto& rt = kit.e.createObject("E", &canvas.gameObject()).addComponent<RectTransform>();
        for (int k : order) {
            switch (k) {
                case 0:
                    rt.setAnchorMin({0.1f, 0.2f});
                    break;
                case 1:
                    rt.setAnchorMax({0.6f, 0.2f});
                    break;
                case 2:
                    rt.setPivot({0, 1});
                    break;
                case 3:
                    rt.setAnchoredPosition({12, -34});
                    break;
                case 4:
                    rt.setSizeDelta({-8, 90});
                    break;
            }
        }
        if (!haveFirst) {
            first = rt.worldRect();
            haveFirst = true;
            // x from 108 + 12 over 0.5 * 1080 - 8; top at 384 - 34.
            expectRect(first, {120, 260, 532, 90});
        } else {
            expectRect(rt.worldRect(), first);
        }
    } while (std::next_permutation(order, order + 5));
}

TEST(RectTransform, OffsetsMoveOneEdgeAndKeepTheOther) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& rt = kit.e.createObject("E", &canvas.gameObject()).addComponent<RectTransform>();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setPivot({0.3f, 0.7f});
    rt.setOffsetMin({10, 20});
    rt.setOffsetMax({-30, -40});
    expectRect(rt.worldRect(), {10, 20, 1040, 1860});
    // Moving the lower edge leaves the upper one in place, and the other way round.
    rt.setOffsetMin({0, 100});
    expectRect(rt.worldRect(), {0, 100, 1050, 1780});
    rt.setOffsetMax({0, 0});
    expectRect(rt.worldRect(), {0, 100, 1080, 1820});
    EXPECT_NEAR(rt.offsetMin().y, 100, 1e-3f);
    EXPECT_NEAR(rt.offsetMax().x, 0, 1e-3f);
    // Size with the current anchors on a stretched rect.
    rt.setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_NEAR(rt.rect().width, 500, 1e-3f);
}

TEST(RectTransform, ChildrenFollowTheParentsRect) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& panel = kit.element(canvas.gameObject(), "Panel", {100, 200, 400, 300});
    auto& child = kit.e.createObject("Child", &panel.gameObject()).addComponent<RectTransform>();
    child.setAnchorMin({1, 1});
    child.setAnchorMax({1, 1});
    child.setPivot({1, 1});
    child.setSizeDelta({50, 50});
    expectRect(child.worldRect(), {450, 450, 50, 50});
    // Growing the panel carries the corner-anchored child along.
    panel.setSizeDelta({600, 500});
    expectRect(child.worldRect(), {650, 650, 50, 50});
    // Moving the panel's Transform elsewhere (as a tween does) moves both.
    panel.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(panel.anchoredPosition().x, 0, 1e-3f);
    expectRect(child.worldRect(), {550, 450, 50, 50});
}

TEST(RectTransform, TransformMovesAreReadBack) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& rt = kit.element(canvas.gameObject(), "E", {0, 0, 100, 100});
    rt.transform().setPosition({300, 400, 0});
    EXPECT_NEAR(rt.anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition().y, 400, 1e-3f);
    kit.e.frame();  // the layout pass keeps the move
    expectRect(rt.worldRect(), {300, 400, 100, 100});
}

TEST(RectTransform, ReparentingKeepsWorldPlaceOrLocalLayout) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& a = kit.element(canvas.gameObject(), "A", {0, 0, 500, 500});
    auto& b = kit.element(canvas.gameObject(), "B", {500, 1000, 300, 300});
    auto& item = kit.element(a.gameObject(), "Item", {10, 10, 50, 50});

    item.gameObject().setParent(&b.gameObject(), true);
    expectRect(item.worldRect(), {10, 10, 50, 50});
    EXPECT_NEAR(item.anchoredPosition().x, -490, 1e-3f);

    item.gameObject().setParent(&a.gameObject(), false);
    EXPECT_NEAR(item.anchoredPosition().x, -490, 1e-3f);
    expectRect(item.worldRect(), {-490, -990, 50, 50});
}

TEST(RectTransform, RootCanvasCoversTheScreen) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& rt = canvas.rectTransform();
    rt.setSizeDelta({10, 10});  // a root canvas ignores its own values
    kit.e.frame();
    expectRect(rt.worldRect(), {0, 0, 1080, 1920});
    Vec3 p = rt.transform().position();
    EXPECT_FLOAT_EQ(p.x, 540);
    EXPECT_FLOAT_EQ(p.y, 960);
}

TEST(RectTransform, ScaleAndRotationShapeTheHitArea) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& rt = kit.e.createObject("E", &canvas.gameObject()).addComponent<RectTransform>();
    rt.setSizeDelta({200, 20});  // a thin bar through the centre (540, 960)
    EXPECT_TRUE(rt.containsScreenPoint({620, 960}));
    EXPECT_FALSE(rt.containsScreenPoint({540, 1040}));
    rt.transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_FALSE(rt.containsScreenPoint({620, 960}));
    EXPECT_TRUE(rt.containsScreenPoint({540, 1040}));
    rt.transform().setLocalEulerAngles({0, 0, 0});
    rt.transform().setLocalScale({2, 2, 1});
    expectRect(rt.worldRect(), {340, 940, 400, 40});
}
