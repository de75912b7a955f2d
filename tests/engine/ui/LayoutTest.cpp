#include <gtest/gtest.h>

#include <vector>

#include "UiTestKit.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"

using namespace engine;
using uitest::expectRect;

namespace {

struct GridCase {
    const char* name;
    Vec2 cell, spacing;
    RectOffset padding;
    TextAnchor align;
    GridLayoutGroup::Constraint constraint;
    int count;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    struct Cell {
        int index;
        Vec2 centre;  // on screen; the page covers the whole screen
    };
    std::vector<Cell> cells;
};

// Worked by hand for 60 cells on a 1080x1920 page.
const GridCase kGrids[] = {
    // The level grid: 4 cells fit a row; the block is centred as if it were the 6 rows that fit the
    // page's height, starting 160 px down (100 padding + (1920 - 1450 - 350) / 2); later rows run on.
    {"level grid",
     {200, 200},
     {50, 50},
     {0, 0, 100, 250},
     TextAnchor::MiddleCenter,
     GridLayoutGroup::Constraint::Flexible,
     0,
     GridLayoutGroup::Corner::UpperLeft,
     GridLayoutGroup::Axis::Horizontal,
     {{0, {165, 1660}}, {3, {915, 1660}}, {4, {165, 1410}}, {59, {915, -1840}}}},
    {"five fixed columns from the upper left",
     {100, 80},
     {10, 5},
     {10, 0, 20, 0},
     TextAnchor::UpperLeft,
     GridLayoutGroup::Constraint::FixedColumnCount,
     5,
     GridLayoutGroup::Corner::UpperLeft,
     GridLayoutGroup::Axis::Horizontal,
     {{0, {60, 1860}}, {4, {500, 1860}}, {5, {60, 1775}}, {59, {500, 925}}}},
    {"six fixed rows, columns first, from the lower right",
     {100, 100},
     {0, 0},
     {0, 0, 0, 0},
     TextAnchor::LowerRight,
     GridLayoutGroup::Constraint::FixedRowCount,
     6,
     GridLayoutGroup::Corner::LowerRight,
     GridLayoutGroup::Axis::Vertical,
     {{0, {1030, 50}}, {1, {1030, 150}}, {6, {930, 50}}, {59, {130, 550}}}},
};

GameObject& page(uitest::UiKit& kit, Canvas& canvas) {
    auto& rt = kit.element(canvas.gameObject(), "Page", {0, 0, 1080, 1920});
    return rt.gameObject();
}

}  // namespace

TEST(GridLayout, PlacesSixtyCells) {
    for (const auto& c : kGrids) {
        SCOPED_TRACE(c.name);
        uitest::UiKit kit;
        auto& canvas = kit.canvas("Canvas");
        GameObject& p = page(kit, canvas);
        auto& grid = p.addComponent<GridLayoutGroup>();
        grid.setCellSize(c.cell);
        grid.setSpacing(c.spacing);
        grid.setPadding(c.padding);
        grid.setChildAlignment(c.align);
        grid.setConstraint(c.constraint);
        if (c.count) grid.setConstraintCount(c.count);
        grid.setStartCorner(c.corner);
        grid.setStartAxis(c.axis);
        std::vector<RectTransform*> cells;
        for (int i = 0; i < 60; ++i)
            cells.push_back(&kit.element(p, "Level " + std::to_string(i + 1), {0, 0, 10, 10}));
        kit.e.frame();
        for (auto& want : c.cells) {
            SCOPED_TRACE(want.index);
            ScreenRect r = cells[static_cast<size_t>(want.index)]->worldRect();
            EXPECT_NEAR(r.width, c.cell.x, 1e-3f);
            EXPECT_NEAR(r.height, c.cell.y, 1e-3f);
            EXPECT_NEAR(rectCenter(r).x, want.centre.x, 1e-3f);
            EXPECT_NEAR(rectCenter(r).y, want.centre.y, 1e-3f);
        }
    }
}

TEST(GridLayout, LevelGridRunsRowByRowAndSkipsInactiveChildren) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    GameObject& p = page(kit, canvas);
    auto& grid = p.addComponent<GridLayoutGroup>();
    grid.setCellSize({200, 200});
    grid.setSpacing({50, 50});
    grid.setPadding({0, 0, 100, 250});
    grid.setChildAlignment(TextAnchor::MiddleCenter);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 61; ++i) cells.push_back(&kit.element(p, "Level", {0, 0, 10, 10}));
    cells[0]->gameObject().setActive(false);  // left out: the other 60 take its place
    kit.e.frame();
    for (int n = 0; n < 60; ++n) {
        int col = n % 4, row = n / 4;
        ScreenRect r = cells[static_cast<size_t>(n + 1)]->worldRect();
        ASSERT_NEAR(r.x, 65.0f + 250.0f * static_cast<float>(col), 1e-3f) << "cell " << n;
        ASSERT_NEAR(r.y + r.height, 1920.0f - 160.0f - 250.0f * static_cast<float>(row), 1e-3f)
            << "cell " << n;
    }
}

TEST(GridLayout, SizeFitterGrowsThePageToHoldEveryRow) {
    uitest::UiKit kit;
    auto& canvas = kit.canvas("Canvas");
    auto& rt = kit.e.createObject("Page", &canvas.gameObject()).addComponent<RectTransform>();
    rt.setAnchorMin({0, 1});
    rt.setAnchorMax({1, 1});
    rt.setPivot({0.5f, 1});
    rt.setSizeDelta({0, 100});
    auto& grid = rt.gameObject().addComponent<GridLayoutGroup>();
    grid.setCellSize({200, 200});
    grid.setSpacing({50, 50});
    grid.setPadding({0, 0, 100, 250});
    auto& fitter = rt.gameObject().addComponent<ContentSizeFitter>();
    fitter.setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 60; ++i) kit.element(rt.gameObject(), "Level", {0, 0, 10, 10});
    kit.e.frame();
    // 15 rows of 200 with 14 gaps of 50, plus 350 of padding; the top edge stays put.
    expectRect(rt.worldRect(), {0, 1920 - 4050, 1080, 4050});
}

namespace {

struct StripCase {
    const char* name;
    bool control, expand;
    std::vector<ScreenRect> icons;  // on screen
};

// The bottom strip of three icons: a 378x90 panel at the bottom centre, 10 px up; left padding 101,
// the other paddings and the spacing 8. Icons are 74x74 and carry pictures 100, 200 and 300 px wide
// and 50 high.
const StripCase kStrips[] = {
    // Own sizes, the row of 238 px centred in the space left by the padding.
    {"own sizes", false, false, {{467.5f, 18, 74, 74}, {549.5f, 18, 74, 74}, {631.5f, 18, 74, 74}}},
    // Sized to the pictures, shrunk to fit: 253 px shared in the ratio 1:2:3; heights 50, centred.
    {"controlled sizes",
     true,
     false,
     {{452, 30, 42.1667f, 50}, {502.1667f, 30, 84.3333f, 50}, {594.5f, 30, 126.5f, 50}}},
    // Controlled and expanded: the same shrink across, the full inner height of 74.
    {"controlled and expanded",
     true,
     true,
     {{452, 18, 42.1667f, 74}, {502.1667f, 18, 84.3333f, 74}, {594.5f, 18, 126.5f, 74}}},
};

}  // namespace

TEST(HorizontalLayout, PlacesTheBottomStrip) {
    for (const auto& c : kStrips) {
        SCOPED_TRACE(c.name);
        uitest::UiKit kit;
        auto& canvas = kit.canvas("Canvas");
        auto& panel = kit.e.createObject("Background", &canvas.gameObject()).addComponent<RectTransform>();
        panel.setAnchorMin({0.5f, 0});
        panel.setAnchorMax({0.5f, 0});
        panel.setPivot({0.5f, 0});
        panel.setAnchoredPosition({0, 10});
        panel.setSizeDelta({378, 90});
        auto& row = panel.gameObject().addComponent<HorizontalLayoutGroup>();
        row.setPadding({101, 8, 8, 8});
        row.setSpacing(8);
        row.setChildAlignment(TextAnchor::MiddleCenter);
        row.setChildControlWidth(c.control);
        row.setChildControlHeight(c.control);
        row.setChildForceExpandWidth(c.expand);
        row.setChildForceExpandHeight(c.expand);
        std::vector<RectTransform*> icons;
        for (int i = 0; i < 3; ++i) {
            auto& img = kit.image(panel.gameObject(), "MoreAppsBottom_" + std::to_string(i), {0, 0, 74, 74});
            img.setSprite(Sprite::create(Texture::solid(100 * (i + 1), 50, Color::white())));
            icons.push_back(&img.rectTransform());
        }
        kit.e.frame();
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            expectRect(icons[i]->worldRect(), c.icons[i], 1e-2f);
        }
    }
}
