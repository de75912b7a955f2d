#pragma once
// SpriteRenderer: draws a sprite at its object's transform, tinted by a colour, optionally mirrored
// about the sprite's pivot. Main thread only.

#include <array>
#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class SpriteRenderer : public ComponentOf<SpriteRenderer, WorldRenderer> {
  public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void setFlipX(bool on) { flipX_ = on; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool on) { flipY_ = on; }

    /// The sprite's corners in the world (bottom-left, top-left, top-right, bottom-right); false
    /// without a sprite.
    bool worldCorners(std::array<Vec3, 4>& corners) const;

    void draw(RenderContext& context, const WorldView& view) override;

  private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
