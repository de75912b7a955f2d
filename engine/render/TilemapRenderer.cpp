#include "engine/render/TilemapRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Tilemap.h"

namespace engine {

void TilemapRenderer::draw(RenderContext& context, const WorldView& view) {
    const Tilemap* map = gameObject().getComponent<Tilemap>();
    if (!map || map->tileCount() == 0 || color_.a <= 0) return;
    const Mat4 m = transform().localToWorld();

    // One batch per texture, in the order the textures first appear (a stable picture).
    struct Batch {
        const Texture* texture;
        std::vector<ScreenVertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;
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
        const float tw = static_cast<float>(sprite->texture->width());
        const float th = static_cast<float>(sprite->texture->height());
        const float u0 = static_cast<float>(sprite->rect.x) / tw;
        const float u1 = static_cast<float>(sprite->rect.x + sprite->rect.w) / tw;
        const float v0 = static_cast<float>(sprite->rect.y) / th;
        const float v1 = static_cast<float>(sprite->rect.y + sprite->rect.h) / th;
        auto it = std::find_if(batches.begin(), batches.end(),
                               [&](const Batch& x) { return x.texture == sprite->texture.get(); });
        if (it == batches.end()) it = batches.insert(batches.end(), Batch{sprite->texture.get(), {}, {}});
        Batch& b = *it;
        const int base = static_cast<int>(b.vertices.size());
        b.vertices.push_back({view.toScreen(w[0]), color_, {u0, v1}});
        b.vertices.push_back({view.toScreen(w[1]), color_, {u0, v0}});
        b.vertices.push_back({view.toScreen(w[2]), color_, {u1, v0}});
        b.vertices.push_back({view.toScreen(w[3]), color_, {u1, v1}});
        for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
    }
    for (const Batch& b : batches) context.drawTriangles(b.texture, b.vertices, b.indices);
}

}  // namespace engine
