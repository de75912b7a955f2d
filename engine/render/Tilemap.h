#pragma once
// Tilemap: a grid of cells, each empty or holding a tile. This is the data; TilemapRenderer draws
// it and TilemapCollider2D makes its occupied cells solid.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Sprite;

/// Integer cell coordinates.
struct Vec3i {
    int x = 0, y = 0, z = 0;
    constexpr auto operator<=>(const Vec3i&) const = default;
};

/// A tile asset: its name (the level file names tiles by it) and the sprite drawn in its cells.
struct Tile {
    std::string name;
    std::shared_ptr<Sprite> sprite;
};

/// Inclusive-exclusive bounds of the cells in use: min .. max-1 on each axis.
struct CellBounds {
    Vec3i min, max;
    bool empty() const { return max.x <= min.x || max.y <= min.y || max.z <= min.z; }
};

class Tilemap : public ComponentOf<Tilemap> {
  public:
    /// Size of one cell in the object's local units.
    Vec3 cellSize{1, 1, 0};

    /// Puts a tile in a cell; a null tile empties the cell.
    void setTile(Vec3i cell, std::shared_ptr<Tile> tile);
    std::shared_ptr<Tile> getTile(Vec3i cell) const;
    bool hasTile(Vec3i cell) const { return cells_.count(cell) != 0; }
    void clearAllTiles();
    /// The bounds that enclose every occupied cell (empty bounds when there is none).
    CellBounds cellBounds() const;
    size_t tileCount() const { return cells_.size(); }
    const std::map<Vec3i, std::shared_ptr<Tile>>& cells() const { return cells_; }

    /// The local position of a cell's centre, and the cell holding a local point.
    Vec3 cellCenterLocal(Vec3i cell) const;
    Vec3 cellCenterWorld(Vec3i cell) const { return transform().transformPoint(cellCenterLocal(cell)); }
    Vec3i worldToCell(Vec3 world) const;

    /// Grows whenever a cell changes, so that colliders and renderers rebuild only then.
    unsigned long long revision() const { return revision_; }

  private:
    std::map<Vec3i, std::shared_ptr<Tile>> cells_;
    unsigned long long revision_ = 0;
};

}  // namespace engine
