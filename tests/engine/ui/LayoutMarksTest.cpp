// The UI lays out only the canvases that changed: an unchanged canvas costs no layout, and a change
// of any kind is laid out in the frame it was made in, exactly as a layout of everything would.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/HorizontalLayoutGroup.h"

using namespace engine;

namespace {

/// A screen of two canvases: a panel with a child and a grandchild, a second panel, and a root
/// canvas of its own that nothing touches.
struct Screen {
    uitest::UiKit kit;
    Canvas& canvas = kit.canvas("Canvas");
    RectTransform& panel = kit.element(canvas.gameObject(), "Panel", {100, 200, 600, 400});
    RectTransform& child = kit.element(panel.gameObject(), "Child", {10, 20, 200, 100});
    RectTransform& grandchild = kit.element(child.gameObject(), "Grandchild", {5, 5, 50, 40});
    RectTransform& other = kit.element(canvas.gameObject(), "Other", {700, 900, 300, 300});
    Canvas& quiet = kit.canvas("Quiet");
    RectTransform& quietPanel = kit.element(quiet.gameObject(), "QuietPanel", {0, 0, 100, 100});
    UiSystem& ui = kit.e.require<UiSystem>();

    /// Runs frames until a frame lays out nothing.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            const long long before = ui.canvasLayouts();
            kit.e.frame();
            if (ui.canvasLayouts() == before) return;
        }
        ADD_FAILURE() << "the layout never settled";
    }

    struct Placement {
        ScreenRect world;
        Vec3 local;
        Vec2 anchored;
    };
    std::vector<Placement> placements() {
        std::vector<Placement> out;
        for (RectTransform* rt : {&canvas.rectTransform(), &panel, &child, &grandchild, &other,
                                  &quiet.rectTransform(), &quietPanel})
            out.push_back({rt->worldRect(), rt->transform().localPosition(), rt->anchoredPosition()});
        return out;
    }
};

void expectSame(const std::vector<Screen::Placement>& got, const std::vector<Screen::Placement>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        uitest::expectRect(got[i].world, want[i].world);
        EXPECT_NEAR(got[i].local.x, want[i].local.x, 1e-3f);
        EXPECT_NEAR(got[i].local.y, want[i].local.y, 1e-3f);
        EXPECT_NEAR(got[i].anchored.x, want[i].anchored.x, 1e-3f);
        EXPECT_NEAR(got[i].anchored.y, want[i].anchored.y, 1e-3f);
    }
}

}  // namespace

TEST(LayoutMarks, AnUnchangedScreenIsNotLaidOutAgain) {
    Screen s;
    s.settle();
    const long long before = s.ui.canvasLayouts();
    s.kit.e.runFrames(30);
    EXPECT_EQ(s.ui.canvasLayouts(), before) << "thirty frames of a still screen laid nothing out";
    // A change to one canvas lays out that canvas only.
    s.child.setSizeDelta({220, 100});
    s.kit.e.frame();
    EXPECT_EQ(s.ui.canvasLayouts(), before + 1);
}

TEST(LayoutMarks, EveryKindOfChangeIsLaidOutInItsOwnFrame) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
    };
    const Case cases[] = {
        {"a rectangle's setter",
         [](Screen& s) {
             s.child.setAnchoredPosition({40, 60});
         }},
        {"a size change",
         [](Screen& s) {
             s.panel.setSizeDelta({500, 300});
         }},
        {"the parent moved as a tween moves it",
         [](Screen& s) {
             s.panel.transform().setLocalPosition({-100, 50, 0});
         }},
        {"a child moved as a tween moves it",
         [](Screen& s) {
             s.grandchild.transform().setLocalPosition({-40, -10, 0});
         }},
        {"the root canvas moved",
         [](Screen& s) {
             s.canvas.transform().setPosition({10, 10, 0});
         }},
        {"the quiet canvas moved",
         [](Screen& s) {
             s.quiet.transform().setPosition({300, 300, 0});
         }},
        {"a parent of the canvas moved",
         [](Screen& s) {
             auto& holder = s.kit.e.createObject("Holder");
             s.quiet.gameObject().setParent(&holder);
             s.settle();
             holder.transform().setPosition({50, 70, 0});
         }},
        {"an element put under another parent",
         [](Screen& s) { s.child.gameObject().setParent(&s.other.gameObject(), false); }},
        {"an element switched off and on",
         [](Screen& s) {
             s.panel.gameObject().setActive(false);
             s.kit.e.frame();
             s.panel.transform().setLocalPosition({0, 0, 0});
             s.panel.gameObject().setActive(true);
         }},
        {"changes in two branches below an unchanged canvas",
         [](Screen& s) {
             s.grandchild.transform().setLocalPosition({-30, 15, 0});
             s.other.transform().setLocalPosition({200, -100, 0});
         }},
        {"a child switched off and its parent resized",
         [](Screen& s) {
             s.child.gameObject().setActive(false);
             s.panel.setSizeDelta({450, 250});
         }},
        {"a new element",
         [](Screen& s) {
             s.kit.element(s.other.gameObject(), "New", {1, 2, 3, 4});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        s.settle();
        c.change(s);
        const long long before = s.ui.canvasLayouts();
        s.kit.e.frame();
        EXPECT_GT(s.ui.canvasLayouts(), before) << "the change was laid out";
        const auto afterFrame = s.placements();
        s.ui.layoutAll();
        expectSame(afterFrame, s.placements());
    }
}

TEST(LayoutMarks, CanvasesWithALayoutGroupFollowTheirChildren) {
    // A group reads its children's sizes, which can change without a mark on the canvas (a text's
    // own size): such a canvas is laid out every frame.
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& row = kit.element(canvas.gameObject(), "Row", {0, 0, 1000, 200});
    auto& group = row.gameObject().addComponent<HorizontalLayoutGroup>();
    group.setSpacing(10);
    auto& a = kit.element(row.gameObject(), "A", {0, 0, 100, 100});
    auto& b = kit.element(row.gameObject(), "B", {0, 0, 100, 100});
    kit.e.runFrames(3);
    const float bx = b.worldRect().x;
    a.gameObject().setActive(false);
    kit.e.frame();
    EXPECT_LT(b.worldRect().x, bx) << "B took the place that A left";
}
