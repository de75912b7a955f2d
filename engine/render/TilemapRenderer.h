#pragma once
// TilemapRenderer: draws the cells of the Tilemap on the same object, each with its tile's sprite
// centred on the cell at the sprite's own size, tinted by a colour. Cells with the same texture are
// drawn in one batch. Tile maps at the bottom of a camera's drawing are kept as one picture by the
// renderer and copied while they stay the same. Main thread only.

#include "engine/render/Color.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class Tilemap;

class TilemapRenderer : public ComponentOf<TilemapRenderer, WorldRenderer> {
  public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    void draw(RenderContext& context, const WorldView& view) override;
    bool drawsStill() const override { return true; }

  private:
    Color color_ = Color::white();
};

}  // namespace engine
