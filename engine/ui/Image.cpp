#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {

Vec2 Image::preferredSize() {
    return sprite_ ? sprite_->pixelSize() : Vec2{0, 0};
}

void Image::setNativeSize() {
    if (!sprite_) return;
    RectTransform& rt = rectTransform();
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta(sprite_->pixelSize());
}

void Image::draw(UiDrawContext& ctx) {
    Color c = drawColor();
    if (c.a <= 0) return;
    if (!sprite_ || !sprite_->texture) {
        fillRect(ctx);
        return;
    }
    RectTransform& rt = rectTransform();
    if (type_ == Type::Sliced && !sprite_->border.empty()) {
        ctx.render.drawSpriteSliced(*sprite_, rt.worldRect(), c, 1, fillCenter_);
        return;
    }
    if (!preserveAspect_) {
        ctx.render.drawSprite(*sprite_, screenCorners(), c);
        return;
    }
    // Keep the sprite's aspect: the largest box of that shape inside the rectangle, centred.
    ScreenRect r = rt.rect();
    Vec2 s = sprite_->pixelSize();
    if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return;
    float scale = std::min(r.width / s.x, r.height / s.y);
    Vec2 size = s * scale;
    Vec2 min{r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f};
    const Mat4 m = transform().localToWorld();
    auto at = [&](float x, float y) { return m.transformPoint({x, y, 0}).xy(); };
    ctx.render.drawSprite(*sprite_,
                          {at(min.x, min.y), at(min.x, min.y + size.y), at(min.x + size.x, min.y + size.y),
                           at(min.x + size.x, min.y)},
                          c);
}

}  // namespace engine
