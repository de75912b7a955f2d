#include "sdk/ads/AdCreative.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/SpriteAssets.h"
#include "sdk/ads/AdIconCache.h"
#include "sdk/overlay/OverlayKit.h"

namespace sdk::ads {

namespace ok = sdk::overlay;
using engine::Color;

const AdCreative& pickCreative(std::mt19937& random) {
    static const std::vector<AdCreative> apps = {
        {"Bubble Garden", "Pop, match and bloom through 500 levels", "4.7", Color::bytes(255, 94, 126),
         Color::bytes(255, 171, 64)},
        {"Tile Voyage", "Relaxing tile matching around the world", "4.6", Color::bytes(38, 166, 154),
         Color::bytes(0, 105, 192)},
        {"Word Harbor", "Find words and build your seaside town", "4.8", Color::bytes(124, 77, 255),
         Color::bytes(68, 138, 255)},
        {"Jelly Jump", "Bounce higher than ever before", "4.5", Color::bytes(255, 202, 40),
         Color::bytes(255, 112, 67)},
    };
    std::uniform_int_distribution<std::size_t> pick(0, apps.size() - 1);
    return apps[pick(random)];
}

std::shared_ptr<engine::Sprite> gradientSprite(Color top, Color bottom) {
    constexpr int kRows = 256;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kRows) * 4 * 4);
    for (int y = 0; y < kRows; ++y) {
        const Color c = Color::lerp(top, bottom, static_cast<float>(y) / (kRows - 1));
        const SDL_Color s = c.toSdl();
        for (int x = 0; x < 4; ++x) {
            auto* p = &px[static_cast<std::size_t>((y * 4 + x) * 4)];
            p[0] = s.r;
            p[1] = s.g;
            p[2] = s.b;
            p[3] = s.a;
        }
    }
    return engine::Sprite::create(engine::Texture::fromRgba(4, kRows, px, "AdGradient"), "AdGradient");
}

namespace {

/// Color::toSdl's byte of a channel (lround of the channel times 255, clamped), without the call
/// to the maths library: for a value v >= 0 below 2^23, v minus its whole part is exact, so the
/// halfway test is too.
std::uint8_t channelByte(float v) {
    const float scaled = engine::clamp01(v) * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

/// The four bytes of an RGBA32 pixel as one word, in memory order.
std::uint32_t pixelWord(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint32_t bytes[] = {r, g, b, a};
    if constexpr (std::endian::native == std::endian::little)
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
    else
        return bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

/// The icon picture: the gradient inside a rounded square, with soft bubbles, anti-aliased. Drawn
/// once per app. Each row is its gradient colour under the square's alpha, written a pixel word at
/// a time; a bubble is only worked out where it can reach and on its rim: a pixel outside keeps
/// the row's colour (the bubble adds nothing there), the pixels inside take the row's colour under
/// the bubble's full alpha, worked out once per row. The same pixels as working out every bubble
/// at every pixel.
std::shared_ptr<engine::Sprite> iconSprite(const AdCreative& creative) {
    constexpr int n = 256;
    constexpr float radius = 58;
    struct Bubble {
        float x, y, r, alpha;  // centre and radius as fractions of the icon, from the top-left
    };
    constexpr unsigned kBubbles = 3;
    const Bubble bubbles[kBubbles] = {
        {0.78f, 0.24f, 0.17f, 0.35f}, {0.22f, 0.80f, 0.11f, 0.28f}, {0.76f, 0.80f, 0.06f, 0.45f}};
    // A bubble adds to a pixel only where its distance is below the radius; the pixels farther
    // than this along either axis are left out (the margin covers the rounding of the distance).
    // Which bubbles can reach a column and a row is worked out once, and the columns a bubble can
    // reach are kept as runs of columns with the same bubbles.
    auto reach = [](const Bubble& b) { return b.r * 1.001f + 1.0f / n; };
    std::array<unsigned, n> columns{}, rows{};
    for (int i = 0; i < n; ++i)
        for (unsigned k = 0; k < kBubbles; ++k) {
            const Bubble& b = bubbles[k];
            if (!(std::fabs(static_cast<float>(i) / n - b.x) > reach(b)))
                columns[static_cast<std::size_t>(i)] |= 1u << k;
            if (!(std::fabs(static_cast<float>(i) / n - b.y) > reach(b)))
                rows[static_cast<std::size_t>(i)] |= 1u << k;
        }
    struct Run {
        int first, last;  // columns, both included
        unsigned mask;
    };
    std::vector<Run> runs;
    for (int i = 0; i < n; ++i) {
        const unsigned mask = columns[static_cast<std::size_t>(i)];
        if (!runs.empty() && runs.back().last == i - 1 && runs.back().mask == mask)
            runs.back().last = i;
        else if (mask)
            runs.push_back({i, i, mask});
    }
    const std::vector<std::uint8_t> alpha = engine::roundedSquareAlpha(n, radius);
    // Whole pixel words, written a row at a time; the bubbles then write bytes into them.
    auto words = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        const Color row = Color::lerp(creative.top, creative.bottom, static_cast<float>(y) / (n - 1));
        const std::uint8_t rowBytes[] = {channelByte(row.r), channelByte(row.g), channelByte(row.b)};
        std::uint32_t* const rowWords = words.get() + static_cast<std::size_t>(y) * n;
        auto* const line = reinterpret_cast<std::uint8_t*>(rowWords);
        const std::uint8_t* const rowAlpha = alpha.data() + static_cast<std::size_t>(y) * n;
        const std::uint32_t colour = pixelWord(rowBytes[0], rowBytes[1], rowBytes[2], 0);
        for (int x = 0; x < n; ++x) rowWords[x] = colour | pixelWord(0, 0, 0, rowAlpha[x]);
        const unsigned rowMask = rows[static_cast<std::size_t>(y)];
        if (!rowMask) continue;
        // The row's colour under each bubble's full alpha, worked out at the first pixel that needs it.
        std::array<std::array<std::uint8_t, 3>, kBubbles> full{};
        unsigned fullDone = 0;
        auto fullBytes = [&](unsigned k) -> const std::array<std::uint8_t, 3>& {
            if (!(fullDone & (1u << k))) {
                const Color c = Color::lerp(row, Color::white(), bubbles[k].alpha);
                full[k] = {channelByte(c.r), channelByte(c.g), channelByte(c.b)};
                fullDone |= 1u << k;
            }
            return full[k];
        };
        // Draws pixel x under the bubbles of `mask`; true when one bubble covers it fully.
        auto drawPixel = [&](int x, unsigned mask) {
            std::array<float, kBubbles> t{};
            unsigned touched = 0, solid = 0;
            for (unsigned k = 0; k < kBubbles; ++k) {
                if (!(mask & (1u << k))) continue;
                const Bubble& b = bubbles[k];
                const float dx = static_cast<float>(x) / n - b.x, dy = static_cast<float>(y) / n - b.y;
                const float d = std::sqrt(dx * dx + dy * dy);
                t[k] = std::clamp((b.r - d) * n, 0.0f, 1.0f);  // a one-pixel soft rim
                if (t[k] > 0) {
                    touched |= 1u << k;
                    if (t[k] == 1) solid |= 1u << k;
                }
            }
            if (!touched) return false;  // a blend by nothing leaves the row's colour
            std::uint8_t* p = line + static_cast<std::size_t>(x) * 4;
            const bool one = (touched & (touched - 1)) == 0;
            if (one && solid == touched) {
                std::memcpy(p, fullBytes(static_cast<unsigned>(std::countr_zero(touched))).data(), 3);
                return true;
            }
            Color c = row;
            for (unsigned k = 0; k < kBubbles; ++k)
                if (touched & (1u << k)) c = Color::lerp(c, Color::white(), t[k] * bubbles[k].alpha);
            p[0] = channelByte(c.r);
            p[1] = channelByte(c.g);
            p[2] = channelByte(c.b);
            return false;
        };
        for (const Run& run : runs) {
            const unsigned mask = rowMask & run.mask;
            if (!mask) continue;
            if ((mask & (mask - 1)) == 0) {
                // Along a row one bubble's cover rises to its middle and falls after it (every
                // step of its sum keeps the order of the distances), so between the first and the
                // last fully covered pixels of a run all are covered: only the rims are worked out.
                int left = run.first;
                while (left <= run.last && !drawPixel(left, mask)) ++left;
                int right = run.last;
                while (right > left && !drawPixel(right, mask)) --right;
                if (left < right) {
                    const auto& bytes = fullBytes(static_cast<unsigned>(std::countr_zero(mask)));
                    const std::uint32_t covered = pixelWord(bytes[0], bytes[1], bytes[2], 0);
                    const std::uint32_t alphaOnly = pixelWord(0, 0, 0, 255);
                    for (int i = left + 1; i < right; ++i) rowWords[i] = covered | (rowWords[i] & alphaOnly);
                }
            } else {
                for (int i = run.first; i <= run.last; ++i) drawPixel(i, mask);
            }
        }
    }
    return engine::Sprite::create(
        engine::Texture::fromRgba(
            n, n,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(words.get()),
                                          static_cast<std::size_t>(n) * n * 4),
            "AdIcon " + creative.app),
        "AdIcon " + creative.app);
}

}  // namespace

const std::shared_ptr<engine::Sprite>& AdIconCache::icon(const AdCreative& creative) {
    auto it = icons_.find(creative.app);
    if (it == icons_.end()) {
        it = icons_.emplace(creative.app, iconSprite(creative)).first;
        ++drawn_;
    }
    return it->second;
}

void drawAppIcon(engine::GameObject& parent, engine::ScreenRect r, const AdCreative& creative) {
    const int radius = static_cast<int>(r.width * 0.23f);
    auto& shadow =
        ok::panel(parent, "IconShadow", {r.x + r.width * 0.02f, r.y - r.width * 0.035f, r.width, r.height},
                  Color(0, 0, 0, 0.16f), radius);
    shadow.setRaycastTarget(false);
    auto& icon = ok::place(parent, "Icon", r).gameObject().addComponent<engine::Image>();
    icon.setSprite(parent.engine().require<AdIconCache>().icon(creative));
    icon.setRaycastTarget(false);
    auto& initial =
        ok::text(icon.gameObject(), "Initial", {0, 0, r.width, r.height}, creative.app.substr(0, 1),
                 static_cast<int>(r.height * 0.52f), Color::white(), true, engine::TextAnchor::MiddleCenter);
    initial.setWrap(false);
}

std::string ratingLine(const AdCreative& creative) {
    const double rating = std::atof(creative.rating.c_str());
    const int stars = static_cast<int>(std::lround(rating));
    std::string line;
    for (int i = 0; i < 5; ++i) line += i < stars ? "\u2605" : "\u2606";
    return line + "  " + creative.rating;
}

}  // namespace sdk::ads
