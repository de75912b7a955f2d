#include "engine/physics/TilemapCollider2D.h"

#include <set>
#include <utility>

#include "engine/render/Tilemap.h"

namespace engine {

std::vector<CellRect> TilemapCollider2D::mergeCells(const Tilemap& map) {
    std::set<std::pair<int, int>> cells;  // (y, x): row by row, left to right
    for (const auto& [cell, tile] : map.cells()) cells.insert({cell.y, cell.x});
    std::set<std::pair<int, int>> taken;
    auto open = [&](long long x, long long y) {
        std::pair<int, int> key{static_cast<int>(y), static_cast<int>(x)};
        return x == key.second && y == key.first && cells.count(key) && !taken.count(key);
    };
    std::vector<CellRect> out;
    for (auto [y, x] : cells) {
        if (taken.count({y, x})) continue;
        long long w = 1;
        while (open(x + w, y)) ++w;
        long long h = 1;
        for (;;) {
            bool full = true;
            for (long long i = 0; i < w && full; ++i) full = open(x + i, y + h);
            if (!full) break;
            ++h;
        }
        for (long long dy = 0; dy < h; ++dy)
            for (long long dx = 0; dx < w; ++dx)
                taken.insert({static_cast<int>(y + dy), static_cast<int>(x + dx)});
        out.push_back({x, y, static_cast<int>(w), static_cast<int>(h)});
    }
    return out;
}

const Tilemap* TilemapCollider2D::tilemap() const {
    if (auto known = map_->lock(); known && !known->destroyed())
        return static_cast<const Tilemap*>(known.get());
    const Tilemap* map = gameObject().getComponent<Tilemap>();
    *map_ = map ? std::weak_ptr<const Component>(map->shared_from_this()) : std::weak_ptr<const Component>();
    return map;
}

void TilemapCollider2D::shapes(std::vector<ColliderShape>& out) const {
    const Tilemap* map = tilemap();
    if (!map) return;
    Vec2 o = offset();
    float cx = map->cellSize.x, cy = map->cellSize.y;
    for (const CellRect& r : mergeCells(*map)) {
        float x0 = static_cast<float>(r.x) * cx + o.x, x1 = static_cast<float>(r.x + r.width) * cx + o.x;
        float y0 = static_cast<float>(r.y) * cy + o.y, y1 = static_cast<float>(r.y + r.height) * cy + o.y;
        ColliderShape s;
        s.kind = ColliderShape::Kind::Quad;
        s.corners = {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}};
        out.push_back(s);
    }
}

unsigned long long TilemapCollider2D::sourceRevision() const {
    const Tilemap* map = tilemap();
    return map ? map->revision() + 1 : 0;
}

}  // namespace engine
