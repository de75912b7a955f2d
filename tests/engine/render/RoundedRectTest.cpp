// Rounded-rectangle sprites made in code: round, anti-aliased corners, straight full edges, the
// nine-slice border of the radius, one picture per radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/SpriteAssets.h"
#include "support/TestEngine.h"

TEST(RoundedRect, CornersAreRoundAndEdgesStraight) {
    testing_support::TestEngine t;
    auto& assets = t->require<engine::SpriteAssets>();
    for (int r : {4, 24, 40}) {
        auto s = assets.roundedRect(r);
        ASSERT_TRUE(s && s->texture);
        const engine::Texture& tex = *s->texture;
        const int n = tex.width();
        ASSERT_EQ(n, 2 * r + 2);
        EXPECT_EQ(tex.height(), n);
        EXPECT_FLOAT_EQ(s->border.left, static_cast<float>(r));
        EXPECT_FLOAT_EQ(s->border.top, static_cast<float>(r));
        auto alpha = [&](int x, int y) { return tex.getPixel(x, y).a; };
        EXPECT_LT(alpha(0, 0), 0.05f) << "the corner itself is outside the curve";
        EXPECT_LT(alpha(n - 1, n - 1), 0.05f);
        EXPECT_FLOAT_EQ(alpha(n / 2, n / 2), 1.0f);
        EXPECT_FLOAT_EQ(alpha(0, n / 2), 1.0f) << "edges are straight and full";
        EXPECT_FLOAT_EQ(alpha(n / 2, 0), 1.0f);
        // Along the diagonal the curve passes at r(1 - 1/sqrt 2) from the corner, with a soft edge.
        const int edge = static_cast<int>(std::lround(r * (1 - 1 / std::sqrt(2.0))));
        EXPECT_GT(alpha(edge + 2, edge + 2), 0.9f) << r;
        if (edge >= 2) {
            EXPECT_LT(alpha(edge - 2, edge - 2), 0.1f) << r;
        }
        const float mid = alpha(edge, edge);
        EXPECT_GT(mid, 0.0f);
        int coloured = 0;  // the picture is white throughout; only its alpha shapes it
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const engine::Color c = tex.getPixel(x, y);
                coloured += c.r != 1.0f || c.g != 1.0f || c.b != 1.0f;
            }
        EXPECT_EQ(coloured, 0) << r;
        EXPECT_EQ(assets.roundedRect(r), s) << "made once per radius";
    }
    EXPECT_EQ(assets.roundedRect(0)->texture->width(), 4) << "clamped to a radius of 1";
}

TEST(RoundedRect, TheSquaresAlphaIsTheCoverageOfEveryPixel) {
    // The whole square at once fills runs and tests only the rim; every pixel must still be the
    // coverage of its sixteen samples. Whole and fractional radii, corners that touch, tiny squares.
    struct Case {
        int size;
        float radius;
    };
    for (const Case c : {Case{4, 1}, Case{10, 4}, Case{50, 24}, Case{256, 58}, Case{64, 12.3f},
                         Case{33, 16.5f}, Case{100, 0.5f}, Case{7, 3.25f}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.radius);
        const std::vector<std::uint8_t> alpha = engine::roundedSquareAlpha(c.size, c.radius);
        ASSERT_EQ(alpha.size(), static_cast<std::size_t>(c.size * c.size));
        int wrong = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                wrong += alpha[static_cast<std::size_t>(y * c.size + x)] !=
                         engine::roundedSquareCoverage(x, y, c.size, c.radius) * 255 / 16;
        EXPECT_EQ(wrong, 0);
    }
}
