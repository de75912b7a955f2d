#pragma once
// TilemapRenderer: draws the cells of the Tilemap on the same object, each with its tile's sprite
// centred on the cell at the sprite's own size, tinted by a colour. Cells with the same texture are
// drawn in one batch. Main thread only.

#include "engine/render/Color.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class Tilemap;

class TilemapRenderer : public ComponentOf<TilemapRenderer, WorldRenderer> {
  public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    void draw(RenderContext& context, const WorldView& view) override;

  private:
    Color color_ = Color::white();
};

}  // namespace engine
