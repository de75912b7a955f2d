#include "engine/ui/Graphic.h"

namespace engine {

RectTransform& Graphic::rectTransform() {
    if (auto* rt = gameObject().getComponent<RectTransform>()) return *rt;
    return gameObject().addComponent<RectTransform>();
}

void Graphic::awake() {
    rectTransform();
}

bool Graphic::hits(Vec2 screen) {
    return rectTransform().containsScreenPoint(screen);
}

std::array<Vec2, 4> Graphic::screenCorners() {
    auto c = rectTransform().worldCorners();
    return {c[0].xy(), c[1].xy(), c[2].xy(), c[3].xy()};
}

void Graphic::fillRect(UiDrawContext& ctx, const Texture* texture, const SDL_Rect* source) {
    Color c = drawColor();
    if (c.a <= 0) return;
    ctx.render.drawQuad(texture, screenCorners(), c, source);
}

}  // namespace engine
