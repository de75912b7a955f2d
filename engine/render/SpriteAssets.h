#pragma once
// SpriteAssets: textures and sprites loaded from the built-in resources by path ("Sprites/Pieces/
// Striker" is assets/Resources/Sprites/Pieces/Striker.png), cached so that every user shares one
// copy. A missing or unreadable picture is logged once ("Sprite not found: <path>") and gives null.
// Also holds the small pictures the engine makes in code (the particles' soft dot, a white square).
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteAssets : public Module {
  public:
    explicit SpriteAssets(Engine& engine) : engine_(engine) {}

    /// The texture of a resource picture; null (logged once) when missing or unreadable.
    std::shared_ptr<Texture> texture(std::string_view path);
    /// A sprite over the whole picture, named after the file (without extension).
    std::shared_ptr<Sprite> sprite(std::string_view path, float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit,
                                   Vec2 pivot = {0.5f, 0.5f});
    /// Makes a sprite made in code findable by a path (tests, generated art).
    void add(std::string path, std::shared_ptr<Sprite> sprite);
    /// Forgets everything loaded (pictures in use stay alive with their users).
    void clear();

    /// A 64x64 white dot with a soft edge: the default particle picture.
    std::shared_ptr<Texture> softDot();
    /// A 4x4 white square: a plain coloured area.
    std::shared_ptr<Sprite> whiteSprite();
    /// A white rectangle with anti-aliased round corners of `radius` pixels (1 to 256), as a
    /// nine-slice sprite: drawn sliced, any size keeps the corners (cards, buttons, pills); drawn
    /// simple at 2 x radius it is a disc. One per radius, made on first use.
    std::shared_ptr<Sprite> roundedRect(int radius);

  private:
    Engine& engine_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
    std::shared_ptr<Texture> softDot_;
    std::shared_ptr<Sprite> white_;
    std::map<int, std::shared_ptr<Sprite>> rounded_;
};

/// How much of pixel (x, y) a rounded square of `size` pixels with corners of `radius` covers, in
/// 16ths (4x4 samples a pixel): the alpha of anti-aliased rounded pictures made in code.
int roundedSquareCoverage(int x, int y, int size, float radius);
/// roundedSquareCoverage's alpha (coverage * 255 / 16) of every pixel of the square, rows from the
/// top: the same samples decided by the same sums, each column's and row's offsets worked out once,
/// the rows and columns between the corners filled in runs and only the pixels on a corner's rim
/// given their sixteen tests.
std::vector<std::uint8_t> roundedSquareAlpha(int size, float radius);

/// Shorthands for SpriteAssets of the engine.
inline std::shared_ptr<Sprite> loadSprite(Engine& engine, std::string_view path,
                                          float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit) {
    return engine.require<SpriteAssets>().sprite(path, pixelsPerUnit);
}
inline std::shared_ptr<Texture> loadTexture(Engine& engine, std::string_view path) {
    return engine.require<SpriteAssets>().texture(path);
}

}  // namespace engine
