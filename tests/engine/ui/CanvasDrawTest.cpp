#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UiTestKit.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;

namespace {

struct DrawKit : uitest::UiKit {
    Renderer& renderer = e.require<Renderer>();

    DrawKit() { renderer.setClearColor(Color::black()); }

    /// The colour drawn at a screen point (y up), after a fresh offscreen frame.
    Color at(Vec2 p) {
        renderer.renderOffscreen();
        return pixel(p);
    }
    /// The colour at a point of the frame drawn last.
    Color pixel(Vec2 p) const {
        return renderer.offscreenPixel(static_cast<int>(p.x), kLogicalHeight - 1 - static_cast<int>(p.y));
    }

    Image& fill(Canvas& c, const std::string& name, ScreenRect r, Color color) {
        auto& img = image(c.gameObject(), name, r);
        img.setColor(color);
        return img;
    }
};

void expectColor(Color got, Color want, float eps = 0.02f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
}

bool isInk(Color c) {
    return c.r > 0.5f;
}

}  // namespace

TEST(CanvasDraw, SortingLayersDecideWhatShows) {
    DrawKit k;
    auto& popup = k.canvas("PopUpCanvas", "PopUp");
    k.fill(popup, "Green", {400, 900, 200, 200}, Color::green());
    auto& main = k.canvas("Main");
    k.fill(main, "Blue", {0, 0, 1080, 1500}, Color::blue());
    auto& hidden = k.canvas("Dialog", "Hidden");
    k.fill(hidden, "Red", {0, 0, 540, 960}, Color::red());
    k.fill(hidden, "Title", {0, 1600, 200, 200}, Color::red());

    expectColor(k.at({500, 1000}), Color::green());     // pop-up above default, made earlier or not
    expectColor(k.pixel({100, 100}), Color::blue());    // the hidden canvas is not drawn,
    expectColor(k.pixel({100, 1700}), Color::black());  // not even where nothing covers it
    hidden.setSortingLayerName("Default");
    expectColor(k.at({100, 100}), Color::red());  // made later: drawn over Main
    main.setSortingOrder(1);
    expectColor(k.at({100, 100}), Color::blue());  // higher order: drawn over it again
    popup.gameObject().setActive(false);
    expectColor(k.at({500, 1000}), Color::blue());
}

TEST(CanvasDraw, ImagesTintSpritesAndBlendByAlpha) {
    DrawKit k;
    auto& c = k.canvas("Canvas");
    k.fill(c, "White", {0, 0, 1080, 1920}, Color::white());
    k.fill(c, "HalfBlack", {0, 0, 200, 200}, Color{0, 0, 0, 0.5f});
    auto& sprite = k.image(c.gameObject(), "Sprite", {300, 0, 200, 200});
    sprite.setSprite(Sprite::create(Texture::solid(4, 4, Color{1, 1, 0, 1})));
    sprite.setColor(Color{1, 0.5f, 1, 1});  // yellow times this tint: orange
    auto& raw = k.image(c.gameObject(), "Raw", {600, 0, 200, 200}).gameObject();
    raw.getComponent<Image>()->setEnabled(false);  // switched off: not drawn
    auto& rawImage = raw.addComponent<RawImage>();
    rawImage.setTexture(Texture::solid(2, 2, Color::blue()));

    expectColor(k.at({100, 100}), Color{0.5f, 0.5f, 0.5f});
    expectColor(k.pixel({400, 100}), Color{1, 0.5f, 0});
    expectColor(k.pixel({700, 100}), Color::blue());
    rawImage.setEnabled(false);
    expectColor(k.at({700, 100}), Color::white());
}

TEST(CanvasDraw, MaskClipsItsChildren) {
    DrawKit k;
    auto& c = k.canvas("Canvas");
    auto& view = k.element(c.gameObject(), "Viewport", {100, 100, 300, 300});
    view.gameObject().addComponent<RectMask2D>();
    auto& inside = k.image(view.gameObject(), "Content", {-100, -100, 500, 500});
    inside.setColor(Color::red());
    expectColor(k.at({200, 200}), Color::red());
    expectColor(k.pixel({50, 50}), Color::black());  // outside the mask
    expectColor(k.pixel({450, 450}), Color::black());
    EXPECT_EQ(k.input.hitTest({50, 50}), nullptr);
}

TEST(CanvasDraw, LabelDrawsAlignedWrappedAndCachesItsPicture) {
    DrawKit k;
    auto& c = k.canvas("Canvas");
    auto& rt = k.element(c.gameObject(), "Moves", {100, 1000, 600, 200});
    auto& label = rt.gameObject().addComponent<Label>();
    label.setText("Moves: 1");
    label.setFontSize(60);
    label.setAlignment(TextAnchor::MiddleRight);

    k.renderer.renderOffscreen();
    EXPECT_EQ(label.renderCount(), 1);
    // Ink in the right half of the rectangle, none in the left third or above/below the line.
    int right = 0, left = 0, outside = 0;
    for (int x = 100; x < 700; x += 2)
        for (int y = 1000; y < 1200; y += 2) {
            bool ink = isInk(k.pixel({static_cast<float>(x), static_cast<float>(y)}));
            if (!ink) continue;
            if (x >= 400) ++right;
            if (x < 300) ++left;
            if (y < 1060 || y > 1140) ++outside;
        }
    EXPECT_GT(right, 50);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(outside, 0);

    // A new colour tints the kept picture; a new text renders again.
    label.setColor(Color::green());
    k.renderer.renderOffscreen();
    EXPECT_EQ(label.renderCount(), 1);
    label.setText("Moves: 2");
    k.renderer.renderOffscreen();
    EXPECT_EQ(label.renderCount(), 2);

    // Wrapping at the rectangle's width makes a long text taller, never wider.
    label.setText("The quick brown fox jumps over the lazy dog again and again");
    auto oneLine = label.preferredSize();
    auto tex = label.renderedTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_LE(tex->width(), 600);
    EXPECT_GT(tex->height(), static_cast<int>(oneLine.y * 1.5f));
    label.setWrap(false);
    EXPECT_GT(label.renderedTexture()->width(), 600);
    label.setText("");
    EXPECT_EQ(label.renderedTexture(), nullptr);
}

TEST(CanvasDraw, LabelOutlineRingsTheGlyphsInItsOwnColour) {
    for (TextAnchor align : {TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight})
        for (bool wrap : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(align)) + (wrap ? " wrapped" : " one line"));
            DrawKit k;
            auto& c = k.canvas("Canvas");
            auto& rt = k.element(c.gameObject(), "Title", {100, 1000, 800, 200});
            auto& label = rt.gameObject().addComponent<Label>();
            label.setText("Levels");
            label.setFontSize(90);
            label.setFontStyle(Label::Style::Bold);
            label.setAlignment(align);
            label.setWrap(wrap);
            label.setColor(Color::white());

            // Counts white and red pixels and the columns where each begins and ends.
            struct Ink {
                int white = 0, red = 0, whiteMin = 10000, whiteMax = -1, redMin = 10000, redMax = -1;
            };
            auto look = [&] {
                k.renderer.renderOffscreen();
                Ink ink;
                for (int x = 60; x < 940; ++x)
                    for (int y = 1000; y < 1200; y += 2) {
                        Color p = k.pixel({static_cast<float>(x), static_cast<float>(y)});
                        if (p.r > 0.9f && p.g > 0.9f) {
                            ++ink.white;
                            ink.whiteMin = std::min(ink.whiteMin, x);
                            ink.whiteMax = std::max(ink.whiteMax, x);
                        } else if (p.r > 0.9f && p.g < 0.1f && p.b < 0.1f) {
                            ++ink.red;
                            ink.redMin = std::min(ink.redMin, x);
                            ink.redMax = std::max(ink.redMax, x);
                        }
                    }
                return ink;
            };
            Ink plain = look();
            EXPECT_EQ(plain.red, 0);
            EXPECT_EQ(label.outlineTexture(), nullptr);

            label.setOutline(Color::red(), 6);
            Ink ringed = look();
            ASSERT_NE(label.outlineTexture(), nullptr);
            EXPECT_GT(ringed.red, plain.white / 4);
            EXPECT_NEAR(ringed.white, plain.white, plain.white / 10);
            // The glyphs stay where they were, and the ring reaches about the width past them on
            // both sides.
            EXPECT_EQ(ringed.whiteMin, plain.whiteMin);
            EXPECT_NEAR(ringed.redMin, plain.whiteMin - 6, 2);
            EXPECT_NEAR(ringed.redMax, plain.whiteMax + 6, 2);

            // The label's alpha fades the outline too.
            label.setColor(Color{1, 1, 1, 0});
            Ink hidden = look();
            EXPECT_EQ(hidden.white + hidden.red, 0);
        }
}

TEST(CanvasDraw, AnOutlinedTextThatJustFitsBreaksWhereTheTextBreaks) {
    DrawKit k;
    auto& c = k.canvas("Canvas");
    for (const char* text : {"120", "Privacy Policy", "Two words\nand a line"}) {
        SCOPED_TRACE(text);
        auto& rt = k.element(c.gameObject(), text, {100, 1000, 800, 200});
        auto& label = rt.gameObject().addComponent<Label>();
        label.setText(text);
        label.setFontSize(48);
        label.setFontStyle(Label::Style::Bold);
        // Exactly as wide as the text: the glyphs fit on their lines, their outline is wider.
        rt.setSizeDelta({std::ceil(label.preferredSize().x), 200});
        label.setOutline(Color::black(), 4);
        auto glyphs = label.renderedTexture();
        auto outline = label.outlineTexture();
        ASSERT_NE(glyphs, nullptr);
        ASSERT_NE(outline, nullptr);
        EXPECT_NEAR(outline->height(), glyphs->height() + 2 * 4, 2) << "the same lines";
        EXPECT_NEAR(outline->width(), glyphs->width() + 2 * 4, 2);
    }
}
