#include "engine/render/SpriteAssets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace engine {

std::shared_ptr<Texture> SpriteAssets::texture(std::string_view path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::shared_ptr<Texture> tex;
    auto file = engine_.resourceFile(path, Engine::ResourceKind::Image);
    if (file.empty()) {
        engine_.log().error("Sprite not found: " + std::string(path));
    } else {
        std::string error;
        tex = Texture::fromFile(file, &error);
        if (!tex) engine_.log().error("Sprite not readable: " + std::string(path) + " (" + error + ")");
    }
    textures_.emplace(std::string(path), tex);  // a miss is remembered too, so it is logged once
    return tex;
}

std::shared_ptr<Sprite> SpriteAssets::sprite(std::string_view path, float pixelsPerUnit, Vec2 pivot) {
    // Scale and pivot are part of the key because they are stored in the shared sprite; two users
    // wanting different values need different sprites of the same texture.
    std::string key = std::string(path) + "@" + std::to_string(pixelsPerUnit) + "@" +
                      std::to_string(pivot.x) + "," + std::to_string(pivot.y);
    // An entry stored by add() under the bare path wins, whatever scale and pivot the caller asks
    // for.
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;  // added in code
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    auto tex = texture(path);
    auto s = tex ? Sprite::create(tex, tex->name(), pivot, pixelsPerUnit) : nullptr;
    // A failed load is not stored here, but texture() remembers it, so repeated requests neither
    // read the file nor log again.
    if (s) sprites_.emplace(std::move(key), s);
    return s;
}

// A null sprite is ignored, and a second one under the same path replaces the first.
void SpriteAssets::add(std::string path, std::shared_ptr<Sprite> sprite) {
    if (sprite) sprites_[std::move(path)] = std::move(sprite);
}

// This also drops the remembered misses, so a missing picture is looked up and logged again. The
// painted pictures are kept.
void SpriteAssets::clear() {
    textures_.clear();
    sprites_.clear();
}

std::shared_ptr<Texture> SpriteAssets::softDot() {
    if (softDot_) return softDot_;
    constexpr int n = 64;
    std::vector<std::uint8_t> px(static_cast<size_t>(n * n * 4), 255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixel centres map to -1..1 around the middle: column 0 gives -0.984 and column 63
            // gives +0.984, so the dot is symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // Solid inside 70% of the radius, fading to nothing at the rim.
            float a = std::clamp((1.0f - d) / 0.3f, 0.0f, 1.0f);
            px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    }
    softDot_ = Texture::fromRgba(n, n, px, "SoftDot");
    return softDot_;
}

int roundedSquareCoverage(int x, int y, int size, float radius) {
    const float lo = radius, hi = static_cast<float>(size) - radius;  // centres of the corner circles
    // The samples' offsets from the corner circles' centres, per column and per row (the test of a
    // sample only combines the two).
    float dx2[4], dy2[4];
    bool columnsInside = true, rowsInside = true;
    for (int s = 0; s < 4; ++s) {
        const float offset = (static_cast<float>(s) + 0.5f) / 4;
        const float fx = static_cast<float>(x) + offset, fy = static_cast<float>(y) + offset;
        const float dx = fx - std::clamp(fx, lo, hi), dy = fy - std::clamp(fy, lo, hi);
        dx2[s] = dx * dx;
        dy2[s] = dy * dy;
        columnsInside = columnsInside && dx == 0;
        rowsInside = rowsInside && dy == 0;
    }
    const float r2 = radius * radius;
    // Between the corners one offset is 0 for every sample: four tests decide all sixteen.
    if (columnsInside || rowsInside) {
        bool all = true;
        for (int s = 0; s < 4; ++s) all = all && dx2[s] + dy2[s] <= r2;
        if (all) return 16;
    }
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (dx2[sx] + dy2[sy] <= r2) ++inside;
    return inside;
}

std::vector<std::uint8_t> roundedSquareAlpha(int n, float radius) {
    if (n <= 0) return {};
    const float lo = radius, hi = static_cast<float>(n) - radius, r2 = radius * radius;
    struct Line {
        std::array<float, 4> d2{};  // the squared offsets of its four samples
        float least = 0, most = 0;  // the smallest and the largest of them
        bool between = true;        // all four lie between the corners (offset 0)
        int count = 0;              // how many of them lie within the radius
    };
    const auto size = static_cast<std::size_t>(n);
    std::vector<Line> lines(size);
    for (std::size_t i = 0; i < size; ++i) {
        Line& l = lines[i];
        for (std::size_t s = 0; s < 4; ++s) {
            const float f = static_cast<float>(i) + (static_cast<float>(s) + 0.5f) / 4;
            const float d = f - std::clamp(f, lo, hi);
            l.d2[s] = d * d;
            l.between = l.between && d == 0;
            l.count += l.d2[s] <= r2;
        }
        l.least = *std::min_element(l.d2.begin(), l.d2.end());
        l.most = *std::max_element(l.d2.begin(), l.d2.end());
    }
    // The samples grow along a line, so the lines between the corners are one run [first, last)
    // (none when the corners meet).
    std::size_t first = 0;
    while (first < size && !lines[first].between) ++first;
    std::size_t last = first;
    while (last < size && lines[last].between) ++last;
    auto byte = [](int inside) { return static_cast<std::uint8_t>(inside * 255 / 16); };
    // A pixel of a line between the corners has the other line's own test, once per sample of
    // this one: every row between the corners is the same row, and so is every column.
    std::vector<std::uint8_t> alpha(size * size);
    std::uint8_t* middle = nullptr;
    for (std::size_t y = 0; y < size; ++y) {
        std::uint8_t* out = alpha.data() + y * size;
        const Line& row = lines[y];
        if (row.between) {
            if (middle) {
                std::memcpy(out, middle, size);
            } else {
                for (std::size_t x = 0; x < size; ++x) out[x] = byte(4 * lines[x].count);
                middle = out;
            }
            continue;
        }
        std::memset(out + first, byte(4 * row.count), last - first);
        // The corner columns. Towards the middle a column's offsets shrink, so along the row the
        // pixels go from wholly outside (their nearest sample is outside) through the rim to wholly
        // inside (their farthest sample is inside): the two runs are found by bisection and filled,
        // and only the rim pixels count their samples.
        auto outside = [&](const Line& column) { return column.least + row.least > r2; };
        auto inside = [&](const Line& column) { return column.most + row.most <= r2; };
        auto rim = [&](std::size_t from, std::size_t to) {
            for (std::size_t x = from; x < to; ++x) {
                int count = 0;
                for (float dy2 : row.d2)
                    for (float dx2 : lines[x].d2) count += dx2 + dy2 <= r2;
                out[x] = byte(count);
            }
        };
        if (first == size) {  // corners that meet: no line between them to split the row at
            rim(0, size);
            continue;
        }
        const auto begin = lines.begin();
        const auto leftRim = static_cast<std::size_t>(
            std::partition_point(begin, begin + static_cast<std::ptrdiff_t>(first), outside) - begin);
        const auto leftInside =
            static_cast<std::size_t>(std::partition_point(begin + static_cast<std::ptrdiff_t>(leftRim),
                                                          begin + static_cast<std::ptrdiff_t>(first),
                                                          [&](const Line& c) { return !inside(c); }) -
                                     begin);
        std::memset(out, 0, leftRim);
        rim(leftRim, leftInside);
        std::memset(out + leftInside, 255, first - leftInside);
        const auto rightRim = static_cast<std::size_t>(
            std::partition_point(begin + static_cast<std::ptrdiff_t>(last), lines.end(), inside) - begin);
        const auto rightOutside = static_cast<std::size_t>(
            std::partition_point(begin + static_cast<std::ptrdiff_t>(rightRim), lines.end(),
                                 [&](const Line& c) { return !outside(c); }) -
            begin);
        std::memset(out + last, 255, rightRim - last);
        rim(rightRim, rightOutside);
        std::memset(out + rightOutside, 0, size - rightOutside);
    }
    return alpha;
}

std::shared_ptr<Sprite> SpriteAssets::roundedRect(int radius) {
    radius = std::clamp(radius, 1, 256);
    if (auto it = rounded_.find(radius); it != rounded_.end()) return it->second;
    // Corners of radius r and a 2-pixel middle that stretches; coverage from 4x4 samples a pixel.
    const int n = 2 * radius + 2;
    const float r = static_cast<float>(radius);
    const std::vector<std::uint8_t> alpha = roundedSquareAlpha(n, r);
    // White pixels under the alpha, a whole RGBA32 word at a time.
    std::vector<std::uint32_t> px(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i) {
        const std::uint32_t a = alpha[i];
        px[i] = std::endian::native == std::endian::little ? 0x00ffffffu | a << 24 : 0xffffff00u | a;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(px.data()),
                                              px.size() * 4);
    auto sprite = Sprite::create(Texture::fromRgba(n, n, bytes, "RoundedRect" + std::to_string(radius)),
                                 "RoundedRect" + std::to_string(radius));
    sprite->border = {r, r, r, r};
    return rounded_[radius] = sprite;
}

std::shared_ptr<Sprite> SpriteAssets::whiteSprite() {
    if (!white_) white_ = Sprite::create(Texture::solid(4, 4, Color::white(), "White"), "White");
    return white_;
}

}  // namespace engine
