/*
 * Stores tiles sparsely by cell and converts between cells and positions. Changes to the cells
 * raise a revision number, by which a change can be noticed.
 */
#include "engine/render/Tilemap.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A null tile empties the cell, so the map holds no null entries and cellBounds() counts only
// occupied cells.
void Tilemap::setTile(Vec3i cell, std::shared_ptr<Tile> tile) {
    if (tile)
        cells_[cell] = std::move(tile);
    else
        cells_.erase(cell);
    ++revision_;
}

std::shared_ptr<Tile> Tilemap::getTile(Vec3i cell) const {
    auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : it->second;
}

void Tilemap::clearAllTiles() {
    cells_.clear();
    ++revision_;
}

CellBounds Tilemap::cellBounds() const {
    if (cells_.empty()) return {};
    // Starting from an existing cell keeps the origin out of the bounds unless it is occupied.
    CellBounds b{{cells_.begin()->first}, {cells_.begin()->first}};
    for (auto& [c, t] : cells_) {
        b.min.x = std::min(b.min.x, c.x);
        b.min.y = std::min(b.min.y, c.y);
        b.min.z = std::min(b.min.z, c.z);
        b.max.x = std::max(b.max.x, c.x);
        b.max.y = std::max(b.max.y, c.y);
        b.max.z = std::max(b.max.z, c.z);
    }
    // The upper end is exclusive: a single tile at (2, 3, 0) gives a maximum of (3, 4, 1).
    b.max.x += 1;
    b.max.y += 1;
    b.max.z += 1;
    return b;
}

Vec3 Tilemap::cellCenterLocal(Vec3i cell) const {
    return {(static_cast<float>(cell.x) + 0.5f) * cellSize.x,
            (static_cast<float>(cell.y) + 0.5f) * cellSize.y, static_cast<float>(cell.z) * cellSize.z};
}

Vec3i Tilemap::worldToCell(Vec3 world) const {
    Vec3 local = transform().inverseTransformPoint(world);
    // Flooring keeps negative positions in the right cell: -0.5 at size 1 gives -1, where a plain
    // cast would give 0.
    auto cellOf = [](float v, float size) { return size != 0 ? static_cast<int>(std::floor(v / size)) : 0; };
    return {cellOf(local.x, cellSize.x), cellOf(local.y, cellSize.y), 0};
}

}  // namespace engine
