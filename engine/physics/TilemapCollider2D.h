#pragma once
// TilemapCollider2D: makes every occupied cell of the Tilemap on the same object solid. Neighbouring
// cells are merged into rectangles (few shapes, no seams along straight walls); the shapes are
// rebuilt whenever the tile map's cells change. Cells are taken by x and y; z is ignored. The tile
// map's cell size is read when the shapes are built, so a new cell size shows with the next cell edit.

#include <memory>
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

/// A rectangle of cells: x .. x+width-1, y .. y+height-1.
struct CellRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CellRect&) const = default;
};

class Tilemap;

class TilemapCollider2D : public ComponentOf<TilemapCollider2D, Collider2D> {
  public:
    /// The occupied cells as rectangles: row by row from the lowest, each rectangle as wide as its row
    /// allows, then as tall as the rows above repeat that run.
    static std::vector<CellRect> mergeCells(const Tilemap& map);

    void shapes(std::vector<ColliderShape>& out) const override;

  protected:
    unsigned long long sourceRevision() const override;

  private:
    /// The Tilemap on the object, looked up again only once the one found before is gone (the
    /// simulation asks for its revision every step).
    const Tilemap* tilemap() const;
    mutable Transient<std::weak_ptr<const Component>> map_;
};

}  // namespace engine
