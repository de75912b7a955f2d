// What lies beneath a see-through dim over the whole screen (a pop-up's) is drawn once into a
// kept picture, with the dim, and copied from it while it stays the same: every frame drawn that
// way must be pixel for pixel the frame drawn without any kept picture, through a sequence of
// frames that changes things beneath the dim, above it and the dim itself; the picture is drawn
// again only when something beneath the dim (or the dim) changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "support/SurfacePixels.h"

using namespace render_test;

namespace {

/// A picture with soft, partly transparent edges and a stripe: blending and scaling show in
/// every edge pixel.
std::shared_ptr<engine::Texture> softPicture(Color base, int pixels, const std::string& name) {
    auto texture = engine::Texture::solid(pixels, pixels, base, name);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const int edge = std::min({x, y, pixels - 1 - x, pixels - 1 - y});
            Color c = base;
            if ((x + 2 * y) % 13 < 3) c = Color::bytes(240, 230, 90);
            if (edge < 5) c = c.withAlpha(static_cast<float>(edge + 1) / 6.0f);
            texture->setPixel(x, y, c);
        }
    texture->markChanged();
    return texture;
}

/// A board of sprites under a pop-up: a full-screen dim (a small picture stretched, see-through),
/// a card and a soft badge on it, drawn by a screen pass.
struct PopUpScreen {
    testing_support::TestEngine t;
    engine::Renderer& renderer = t->require<engine::Renderer>();
    engine::Camera& camera = addCamera(*t, 9.6f, {}, Color::bytes(30, 60, 120));
    std::shared_ptr<engine::Texture> ball = softPicture(Color::bytes(200, 40, 40), 120, "Ball");
    engine::SpriteRenderer& piece =
        addSprite(*t, engine::Sprite::create(ball, "Ball"), {-1.5f, 2, 0}, 1, "Piece");
    engine::SpriteRenderer& wall =
        addSprite(*t, solidSprite(Color::bytes(90, 200, 120), 64, "Wall"), {2, -3, 0}, 0, "Wall");
    std::shared_ptr<engine::Texture> dimPicture =
        engine::Texture::solid(8, 8, Color{0, 0, 0.05f, 0.8f}, "Dim");
    std::shared_ptr<engine::Texture> badge = softPicture(Color::bytes(60, 90, 230), 90, "Badge");
    bool dimShown = true;
    float dimAlpha = 0.9f;
    Color card = Color::bytes(250, 245, 235);

    /// `held`: draws as the game does (the calls that held since the frame before kept too, only
    /// the changed parts drawn); `kept` off: no kept picture at all.
    PopUpScreen(bool kept, bool held) {
        piece.transform().setLocalScale({2.5f, 2.5f, 1});
        wall.transform().setLocalScale({3, 1.4f, 1});
        renderer.setLayerCaching(kept);
        renderer.setHeldBackdrop(held);
        renderer.setDirtyRectangles(held);
        renderer.addScreenPass(10, [this](engine::RenderContext& c) {
            if (dimShown)
                c.drawTexture(*dimPicture, {0, 0, engine::kLogicalWidth, engine::kLogicalHeight},
                              {1, 1, 1, dimAlpha});
            c.fillRect({140, 560, 800, 700}, card);
            c.drawTexture(*badge, {300, 700, 270, 270}, {1, 0.9f, 0.8f, 0.85f});
        });
    }

    std::vector<Uint8> frame() { return testing_support::surfacePixels(renderer.renderOffscreen()); }
};

using testing_support::differingPixels;

struct Step {
    const char* name;
    std::function<void(PopUpScreen&)> change;
    int redraws;  // pictures of what lies beneath the dim drawn anew (whole frames)
};

TEST(DimBackdrop, FramesFromTheKeptPictureAreTheFramesDrawnWithoutIt) {
    const std::vector<Step> steps{
        // The piece's stretched picture has no kept copy yet in the first frame: SDL stretches it
        // as a later frame will not, so that picture is not kept and the next frame draws directly.
        {"first frame", [](PopUpScreen&) {}, 1},
        {"at rest", [](PopUpScreen&) {}, 0},
        {"at rest again", [](PopUpScreen&) {}, 1},
        {"at rest, kept", [](PopUpScreen&) {}, 0},
        {"card above the dim recoloured", [](PopUpScreen& s) { s.card = Color::bytes(255, 220, 200); }, 0},
        {"piece beneath moved",
         [](PopUpScreen& s) {
             s.piece.transform().setPosition({1, 4, 0});
         },
         1},
        // Changed in the frame before too: drawn directly, the picture made once it holds.
        {"piece beneath moved again",
         [](PopUpScreen& s) {
             s.piece.transform().setPosition({0, 5, 0});
         },
         0},
        {"held after moving", [](PopUpScreen&) {}, 1},
        {"at rest after moving", [](PopUpScreen&) {}, 0},
        {"wall beneath recoloured",
         [](PopUpScreen& s) {
             s.wall.setColor({1, 0.5f, 0.5f, 1});
         },
         1},
        {"at rest after recolouring", [](PopUpScreen&) {}, 0},
        {"picture beneath painted",
         [](PopUpScreen& s) {
             for (int x = 0; x < 120; ++x) s.ball->setPixel(x, 60, Color::green());
             s.ball->markChanged();
         },
         1},
        {"at rest after painting", [](PopUpScreen&) {}, 0},
        {"camera background", [](PopUpScreen& s) { s.camera.setBackgroundColor(Color::bytes(80, 20, 20)); },
         1},
        {"at rest after the background", [](PopUpScreen&) {}, 0},
        {"dim lighter", [](PopUpScreen& s) { s.dimAlpha = 0.6f; }, 1},
        {"at rest after the dim", [](PopUpScreen&) {}, 0},
        {"dim gone", [](PopUpScreen& s) { s.dimShown = false; }, 0},
        {"piece moved without the dim",
         [](PopUpScreen& s) {
             s.piece.transform().setPosition({-3, -2, 0});
         },
         0},
        {"dim back", [](PopUpScreen& s) { s.dimShown = true; }, 1},
        {"at rest with the dim back", [](PopUpScreen&) {}, 0},
        {"piece beneath switched off", [](PopUpScreen& s) { s.piece.gameObject().setActive(false); }, 1},
        {"at rest at the end", [](PopUpScreen&) {}, 0},
    };
    PopUpScreen kept(true, false), game(true, true), direct(false, false);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (PopUpScreen* s : {&kept, &game, &direct}) step.change(*s);
        const long long before = kept.renderer.backdropRedraws();
        const std::vector<Uint8> fromPicture = kept.frame();
        EXPECT_EQ(kept.renderer.backdropRedraws() - before, step.redraws);
        const std::vector<Uint8> asGame = game.frame();
        const std::vector<Uint8> drawn = direct.frame();
        EXPECT_EQ(differingPixels(fromPicture, drawn), 0);
        EXPECT_EQ(differingPixels(asGame, drawn), 0);
    }
    EXPECT_EQ(direct.renderer.backdropRedraws(), 0) << "no kept picture without caching";
    EXPECT_GT(game.renderer.backdropRedraws(), 0);
}

TEST(DimBackdrop, OnlyADimOverTheWholeScreenKeepsAPicture) {
    // A see-through draw that leaves an edge of the screen uncovered, or is too faint to hide what
    // lies beneath, keeps no picture; the frames are the frames drawn directly all the same.
    struct Case {
        const char* name;
        engine::ScreenRect rect;
        float alpha;
        bool keeps;
    };
    const Case cases[] = {
        {"whole screen", {0, 0, engine::kLogicalWidth, engine::kLogicalHeight}, 0.9f, true},
        {"beyond the screen",
         {-20, -20, engine::kLogicalWidth + 40, engine::kLogicalHeight + 40},
         0.7f,
         true},
        {"a row short", {0, 1, engine::kLogicalWidth, engine::kLogicalHeight - 1}, 0.9f, false},
        {"faint", {0, 0, engine::kLogicalWidth, engine::kLogicalHeight}, 0.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Uint8> frames[2];
        long long redraws = 0;
        for (int k = 0; k < 2; ++k) {
            PopUpScreen s(k == 0, false);
            s.dimShown = false;
            s.renderer.addScreenPass(5, [&s, &c](engine::RenderContext& ctx) {
                ctx.drawTexture(*s.dimPicture, c.rect, {1, 1, 1, c.alpha});
            });
            s.frame();
            frames[k] = s.frame();
            if (k == 0) redraws = s.renderer.backdropRedraws();
        }
        EXPECT_EQ(redraws, c.keeps ? 1 : 0);
        EXPECT_EQ(differingPixels(frames[0], frames[1]), 0);
    }
}

}  // namespace
