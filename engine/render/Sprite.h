#pragma once
// Sprite: a named part of a texture with a pivot and a pixels-per-unit scale. Sprites are shared
// assets (std::shared_ptr<Sprite>); renderers point at them.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// Borders in pixels for nine-slice drawing: left, bottom, right, top.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    std::string name;
    std::shared_ptr<Texture> texture;
    /// The part of the texture in pixels, x/y from the texture's top-left corner.
    SDL_Rect rect{0, 0, 0, 0};
    /// The sprite's origin as a fraction of its rectangle, from the bottom-left corner.
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = kDefaultPixelsPerUnit;
    /// Nine-slice borders (UI images drawn sliced keep their corners).
    SpriteBorder border;

    /// A sprite over the whole texture (or `rect` of it), named after the texture when no name is
    /// given. Null when the texture is null.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, std::string name = {},
                                          Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, SDL_Rect rect, std::string name,
                                          Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);

    /// Size in world units (pixels / pixels per unit).
    Vec2 worldSize() const;
    /// Size in pixels.
    Vec2 pixelSize() const { return {static_cast<float>(rect.w), static_cast<float>(rect.h)}; }
};

}  // namespace engine
