/*
 * Places a sprite's rectangle around its pivot, transforms the four corners to the world and draws
 * them if the view may show them. worldCorners() does the geometry; draw() adds the early exits,
 * the bounds test and the projection to the screen.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

namespace engine {

bool SpriteRenderer::worldCorners(std::array<Vec3, 4>& corners) const {
    if (!sprite_) return false;
    Vec2 size = sprite_->worldSize();
    float x0 = -sprite_->pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -sprite_->pivot.y * size.y, y1 = y0 + size.y;
    // Mirroring happens about the pivot.
    if (flipX_) std::tie(x0, x1) = std::pair(-x1, -x0);
    // The smaller value stays first, so the corner order holds: with pivot.y 0 and height 2, 0..2
    // becomes -2..0. The picture itself is mirrored by the flags draw() passes on.
    if (flipY_) std::tie(y0, y1) = std::pair(-y1, -y0);
    Mat4 m = transform().localToWorld();
    corners = {m.transformPoint({x0, y0, 0}), m.transformPoint({x0, y1, 0}), m.transformPoint({x1, y1, 0}),
               m.transformPoint({x1, y0, 0})};
    return true;
}

void SpriteRenderer::draw(RenderContext& context, const WorldView& view) {
    std::array<Vec3, 4> w;
    if (!sprite_ || !sprite_->texture || color_.a <= 0 || !worldCorners(w)) return;
    // A rotated sprite is tested by the upright box around its corners.
    Vec2 lo{w[0].x, w[0].y}, hi = lo;
    for (const Vec3& p : w) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (!view.mayShow(lo, hi)) return;
    std::array<Vec2, 4> s{view.toScreen(w[0]), view.toScreen(w[1]), view.toScreen(w[2]), view.toScreen(w[3])};
    context.drawSprite(*sprite_, s, color_, flipX_, flipY_);
}

}  // namespace engine
