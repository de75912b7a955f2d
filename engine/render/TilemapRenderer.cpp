#include "engine/render/TilemapRenderer.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/Tilemap.h"

namespace engine {

void TilemapRenderer::draw(RenderContext& context, const WorldView& view) {
    const Tilemap* map = gameObject().getComponent<Tilemap>();
    if (!map || map->tileCount() == 0 || color_.a <= 0) return;
    const Mat4 m = transform().localToWorld();
    for (const auto& [cell, tile] : map->cells()) {
        const Sprite* sprite = tile ? tile->sprite.get() : nullptr;
        if (!sprite || !sprite->texture) continue;
        const Vec3 c = map->cellCenterLocal(cell);
        const Vec2 size = sprite->worldSize();
        const float x0 = c.x - sprite->pivot.x * size.x, x1 = x0 + size.x;
        const float y0 = c.y - sprite->pivot.y * size.y, y1 = y0 + size.y;
        const Vec3 w[4] = {m.transformPoint({x0, y0, c.z}), m.transformPoint({x0, y1, c.z}),
                           m.transformPoint({x1, y1, c.z}), m.transformPoint({x1, y0, c.z})};
        Vec2 lo{w[0].x, w[0].y}, hi = lo;
        for (const Vec3& p : w) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        if (!view.mayShow(lo, hi)) continue;
        context.drawSprite(
            *sprite, {view.toScreen(w[0]), view.toScreen(w[1]), view.toScreen(w[2]), view.toScreen(w[3])},
            color_);
    }
}

}  // namespace engine
