#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

SDL_Vertex vertex(Vec2 screen, SDL_Color color, float u, float v) {
    SDL_Vertex out;
    out.position = RenderContext::toSdl(screen);
    out.color = color;
    out.tex_coord = {u, v};
    return out;
}

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

RenderContext::RenderContext(SDL_Renderer& renderer, bool offscreen, Log* log)
    : renderer_(&renderer), offscreen_(offscreen), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderContext::~RenderContext() = default;

SDL_Texture* RenderContext::upload(const Texture& texture) {
    auto& up = uploads_[texture.id()];
    if (up.lifetime.expired() && up.texture) {
        // The key belonged to a texture that is gone: this is another one.
        up = Upload{};
    }
    if (up.failed && up.revision == texture.revision()) return nullptr;
    const SDL_Surface& s = texture.surface();
    if (up.texture && up.revision == texture.revision() && up.width == s.w && up.height == s.h)
        return up.texture.get();
    if (!up.texture || up.width != s.w || up.height != s.h) {
        up.texture.reset(
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, s.w, s.h));
        if (!up.texture) {
            if (log_)
                log_->error("Texture '" + texture.name() +
                            "' cannot be drawn: " + std::string(SDL_GetError()));
            up.failed = true;
            up.revision = texture.revision();
            return nullptr;
        }
        SDL_SetTextureBlendMode(up.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(up.texture.get(), SDL_ScaleModeLinear);
        up.width = s.w;
        up.height = s.h;
    }
    SDL_UpdateTexture(up.texture.get(), nullptr, s.pixels, s.pitch);
    up.lifetime = texture.lifetime();
    up.revision = texture.revision();
    up.failed = false;
    return up.texture.get();
}

void RenderContext::collectUploads() {
    std::erase_if(uploads_, [](const auto& kv) { return kv.second.lifetime.expired(); });
}

void RenderContext::fillRect(const ScreenRect& rect, Color color) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    SDL_Color c = color.toSdl();
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect r = toSdl(rect);
    SDL_RenderFillRectF(renderer_, &r);
    ++drawCalls_;
}

void RenderContext::drawTexture(const Texture& texture, const ScreenRect& rect, Color tint,
                                const SDL_Rect* source) {
    std::array<Vec2, 4> corners{Vec2{rect.x, rect.y}, Vec2{rect.x, rect.y + rect.height},
                                Vec2{rect.x + rect.width, rect.y + rect.height},
                                Vec2{rect.x + rect.width, rect.y}};
    drawQuad(&texture, corners, tint, source);
}

void RenderContext::drawQuad(const Texture* texture, const std::array<Vec2, 4>& corners, Color tint,
                             const SDL_Rect* source, bool flipX, bool flipY) {
    if (tint.a <= 0) return;
    SDL_Color c = tint.toSdl();
    SDL_Texture* t = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture) {
        t = upload(*texture);
        if (!t) return;
        if (source) {
            const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
            u0 = static_cast<float>(source->x) / w;
            v0 = static_cast<float>(source->y) / h;
            u1 = static_cast<float>(source->x + source->w) / w;
            v1 = static_cast<float>(source->y + source->h) / h;
        }
    }
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // Corners bottom-left, top-left, top-right, bottom-right; v runs down the image.
    SDL_Vertex v[4] = {vertex(corners[0], c, u0, v1), vertex(corners[1], c, u0, v0),
                       vertex(corners[2], c, u1, v0), vertex(corners[3], c, u1, v1)};
    SDL_RenderGeometry(renderer_, t, v, 4, kQuadIndices, 6);
    ++drawCalls_;
}

void RenderContext::drawSprite(const Sprite& sprite, const std::array<Vec2, 4>& corners, Color tint,
                               bool flipX, bool flipY) {
    if (!sprite.texture) return;
    drawQuad(sprite.texture.get(), corners, tint, &sprite.rect, flipX, flipY);
}

void RenderContext::drawSpriteSliced(const Sprite& sprite, const ScreenRect& rect, Color tint,
                                     float borderScale, bool fillCenter) {
    if (!sprite.texture || rect.width <= 0 || rect.height <= 0) return;
    const SpriteBorder& b = sprite.border;
    if (b.empty()) {
        drawTexture(*sprite.texture, rect, tint, &sprite.rect);
        return;
    }
    // Destination edges, shrunk proportionally when the rectangle is smaller than the borders.
    float l = b.left * borderScale, r = b.right * borderScale, bo = b.bottom * borderScale,
          t = b.top * borderScale;
    if (l + r > rect.width && l + r > 0) {
        float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + t > rect.height && bo + t > 0) {
        float k = rect.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.width - r, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + bo, rect.y + rect.height - t, rect.y + rect.height};
    // Source edges in texture pixels (x right, rows from the top).
    const SDL_Rect& s = sprite.rect;
    const int sx[4] = {s.x, s.x + static_cast<int>(b.left), s.x + s.w - static_cast<int>(b.right), s.x + s.w};
    const int sy[4] = {s.y + s.h, s.y + s.h - static_cast<int>(b.bottom), s.y + static_cast<int>(b.top), s.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (!fillCenter && i == 1 && j == 1) continue;
            ScreenRect d{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            SDL_Rect src{sx[i], sy[j + 1], sx[i + 1] - sx[i], sy[j] - sy[j + 1]};
            if (d.width <= 0 || d.height <= 0 || src.w <= 0 || src.h <= 0) continue;
            drawTexture(*sprite.texture, d, tint, &src);
        }
    }
}

void RenderContext::drawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                  std::span<const int> indices) {
    if (vertices.empty()) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = upload(*texture);
        if (!t) return;
    }
    scratch_.clear();
    scratch_.reserve(vertices.size());
    for (const auto& v : vertices) scratch_.push_back(vertex(v.position, v.color.toSdl(), v.uv.x, v.uv.y));
    const int count = static_cast<int>(indices.size());
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return;
    SDL_RenderGeometry(renderer_, t, scratch_.data(), static_cast<int>(scratch_.size()),
                       indices.empty() ? nullptr : indices.data(), count);
    ++drawCalls_;
}

void RenderContext::pushClip(const ScreenRect& rect) {
    SDL_FRect f = toSdl(rect);
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), 0, 0};
    r.w = static_cast<int>(std::ceil(f.x + f.w)) - r.x;
    r.h = static_cast<int>(std::ceil(f.y + f.h)) - r.y;
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
    if (!clips_.empty()) {
        SDL_Rect both{0, 0, 0, 0};
        if (!SDL_IntersectRect(&clips_.back(), &r, &both)) both = {r.x, r.y, 0, 0};
        r = both;
    }
    clips_.push_back(r);
    applyClip();
}

void RenderContext::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void RenderContext::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r = clips_.back();
    if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};  // nothing visible: a clip outside the screen
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace engine
