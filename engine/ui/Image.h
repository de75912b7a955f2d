#pragma once
// Image: draws a sprite over its rectangle, tinted by its colour (alpha included); without a sprite
// it fills the rectangle with the colour. Simple images stretch the sprite (or keep its aspect when
// asked); sliced ones keep the sprite's nine-slice borders. Main thread only.

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public ComponentOf<Image, Graphic> {
  public:
    enum class Type { Simple, Sliced };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool on) { fillCenter_ = on; }

    /// Sizes the rectangle to the sprite's pixels.
    void setNativeSize();

    Vec2 preferredSize() override;
    void draw(UiDrawContext& ctx) override;

  private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace engine
