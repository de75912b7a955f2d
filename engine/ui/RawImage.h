#pragma once
// RawImage: draws a texture (a downloaded picture, a video frame) over its rectangle, tinted by its
// colour; `uvRect` picks the part of the texture shown, in 0..1 with y up from the bottom. Without
// a texture it fills the rectangle with the colour. Main thread only.

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public ComponentOf<RawImage, Graphic> {
  public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    ScreenRect uvRect() const { return uv_; }
    void setUvRect(ScreenRect uv) { uv_ = uv; }

    /// Sizes the rectangle to the texture's pixels.
    void setNativeSize();

    Vec2 preferredSize() override;
    void draw(UiDrawContext& ctx) override;

  private:
    std::shared_ptr<Texture> texture_;
    ScreenRect uv_{0, 0, 1, 1};
};

}  // namespace engine
