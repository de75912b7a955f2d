/*
 * Pairs a texture with a pixel rectangle, a pivot and a scale, and converts that rectangle into
 * world units.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, std::string name, Vec2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) return nullptr;
    // Both overloads end in the one below, which applies the fallback name and scale.
    SDL_Rect whole{0, 0, texture->width(), texture->height()};
    return create(std::move(texture), whole, std::move(name), pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, SDL_Rect rect, std::string name,
                                       Vec2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    // The texture's name has to be read before the next line moves the pointer away.
    s->name = name.empty() ? texture->name() : std::move(name);
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit;
    return s;
}

Vec2 Sprite::worldSize() const {
    // The field is public and may change after create(), so it is checked again before dividing;
    // 200 pixels at 100 per unit give 2 units.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit;
    return {static_cast<float>(rect.w) / ppu, static_cast<float>(rect.h) / ppu};
}

}  // namespace engine
