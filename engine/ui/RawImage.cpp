#include "engine/ui/RawImage.h"

#include <cmath>

namespace engine {

Vec2 RawImage::preferredSize() {
    return texture_ ? Vec2{static_cast<float>(texture_->width()), static_cast<float>(texture_->height())}
                    : Vec2{0, 0};
}

void RawImage::setNativeSize() {
    if (!texture_) return;
    RectTransform& rt = rectTransform();
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta(preferredSize());
}

void RawImage::draw(UiDrawContext& ctx) {
    if (!texture_) {
        fillRect(ctx);
        return;
    }
    if (uv_ == ScreenRect{0, 0, 1, 1}) {
        fillRect(ctx, texture_.get());
        return;
    }
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    SDL_Rect src{static_cast<int>(std::lround(uv_.x * w)),
                 static_cast<int>(std::lround((1 - uv_.y - uv_.height) * h)),
                 static_cast<int>(std::lround(uv_.width * w)), static_cast<int>(std::lround(uv_.height * h))};
    if (src.w <= 0 || src.h <= 0) return;
    fillRect(ctx, texture_.get(), &src);
}

}  // namespace engine
