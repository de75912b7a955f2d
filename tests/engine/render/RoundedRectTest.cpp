// Rounded-rectangle sprites made in code: round, anti-aliased corners, straight full edges, the
// nine-slice border of the radius, one picture per radius.
#include <gtest/gtest.h>

#include <cmath>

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
        EXPECT_EQ(assets.roundedRect(r), s) << "made once per radius";
    }
    EXPECT_EQ(assets.roundedRect(0)->texture->width(), 4) << "clamped to a radius of 1";
}
