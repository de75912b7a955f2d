#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

/// Pictures are uploaded in the screen's own format (the window's and the offscreen target's), so
/// that SDL's software renderer copies and blends them without converting every pixel of every draw.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

/// Fills a texture of kTextureFormat with RGBA32 pixels, converted to its format on the way.
bool fillTexture(SDL_Texture* texture, const void* rgba, int pitch, int w, int h) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, kTextureFormat, pixels.data(), w * 4) !=
        0)
        return false;
    return SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4) == 0;
}

std::uint32_t packTint(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

/// Multiplies every pixel of an RGBA32 surface by a colour, as SDL's colour and alpha modulation
/// does while drawing.
void multiplyInto(SDL_Surface& s, SDL_Color tint) {
    const int mod[4] = {tint.r, tint.g, tint.b, tint.a};
    for (int y = 0; y < s.h; ++y) {
        auto* p =
            static_cast<std::uint8_t*>(s.pixels) + static_cast<size_t>(y) * static_cast<size_t>(s.pitch);
        for (int x = 0; x < s.w * 4; ++x) p[x] = static_cast<std::uint8_t>(p[x] * mod[x & 3] / 255);
    }
}

SDL_Vertex vertex(Vec2 screen, SDL_Color color, float u, float v) {
    SDL_Vertex out;
    out.position = RenderContext::toSdl(screen);
    out.color = color;
    out.tex_coord = {u, v};
    return out;
}

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// What each helper call writes first into a record.
enum Op : std::uint32_t { kBeginFrame = 1, kFill, kQuad, kTriangles, kPushClip, kPopClip };

}  // namespace

bool RenderContext::Record::sameAs(const Record& shown) const {
    if (unknown || shown.unknown || words != shown.words) return false;
    return std::none_of(shown.textures.begin(), shown.textures.end(),
                        [](const std::weak_ptr<const void>& t) { return t.expired(); });
}

void RenderContext::beginRecord() {
    recording_ = true;
    record_ = Record{};
    record_.unknown = false;
    record_.words.reserve(recordSize_);
}

RenderContext::Record RenderContext::endRecord() {
    recording_ = false;
    recordSize_ = record_.words.size();
    Record out = std::move(record_);
    record_ = Record{};
    return out;
}

void RenderContext::note(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    note(bits);
}

void RenderContext::note(Color c) {
    note(c.r);
    note(c.g);
    note(c.b);
    note(c.a);
}

void RenderContext::note(const SDL_Rect* rect) {
    note(rect ? 1u : 0u);
    if (!rect) return;
    for (int v : {rect->x, rect->y, rect->w, rect->h}) note(static_cast<std::uint32_t>(v));
}

void RenderContext::note(const Texture* texture) {
    note(texture ? 1u : 0u);
    if (!texture) return;
    for (std::uint64_t v : {texture->id(), texture->revision()}) {
        note(static_cast<std::uint32_t>(v));
        note(static_cast<std::uint32_t>(v >> 32));
    }
    note(static_cast<std::uint32_t>(texture->width()));
    note(static_cast<std::uint32_t>(texture->height()));
    // Kept so that a texture gone since cannot pass for a new one that took its identity.
    auto& kept = record_.textures;
    std::weak_ptr<const void> life = texture->lifetime();
    if (kept.empty() || kept.back().owner_before(life) || life.owner_before(kept.back()))
        kept.push_back(std::move(life));
}

void RenderContext::beginFrame(std::optional<Color> screen) {
    if (recording_) {
        note(kBeginFrame);
        note(screen ? 1u : 0u);
        if (screen) note(*screen);
        return;
    }
    drawCalls_ = 0;
    ++frame_;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (!offscreen_) {
        // The window: black bars around the logical screen.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (screen) {
            const SDL_Color c = screen->withAlpha(1).toSdl();
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
            const SDL_Rect all{0, 0, kLogicalWidth, kLogicalHeight};
            SDL_RenderFillRect(renderer_, &all);
        }
    } else if (screen) {
        const SDL_Color c = screen->withAlpha(1).toSdl();
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderClear(renderer_);  // the offscreen target is the logical screen
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderContext::RenderContext(SDL_Renderer& renderer, bool offscreen, Log* log)
    : renderer_(&renderer), offscreen_(offscreen), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    software_ =
        offscreen || (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
}

RenderContext::~RenderContext() = default;

SDL_Texture* RenderContext::upload(const Texture& texture) {
    auto& up = uploads_[texture.id()];
    if (up.lifetime.expired() && up.texture) {
        // The key belonged to a texture that is gone: this is another one.
        up = Upload{};
    }
    if (up.failed && up.revision == texture.revision()) return nullptr;
    if (up.texture && up.revision == texture.revision() && up.width == texture.width() &&
        up.height == texture.height())
        return up.texture.get();
    const SDL_Surface& s = texture.surface();
    if (!up.texture || up.width != s.w || up.height != s.h) {
        up.texture.reset(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, s.w, s.h));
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
    fillTexture(up.texture.get(), s.pixels, s.pitch, s.w, s.h);
    up.lifetime = texture.lifetime();
    up.revision = texture.revision();
    up.failed = false;
    // The window's renderer draws from its own copy from now on; a picture that its file holds
    // lets the CPU copy go. The software path keeps it: it makes scaled and tinted copies from it.
    if (!software_) texture.releasePixels();
    return up.texture.get();
}

void RenderContext::collectUploads() {
    std::erase_if(uploads_, [](const auto& kv) { return kv.second.lifetime.expired(); });
    std::erase_if(scaled_, [this](const auto& kv) {
        if (!kv.second.lifetime.expired()) return false;
        if (kv.second.texture) scaledPixels_ -= static_cast<long long>(kv.first.w) * kv.first.h;
        if (kv.second.tinted) scaledPixels_ -= static_cast<long long>(kv.first.w) * kv.first.h;
        return true;
    });
}

size_t RenderContext::ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<std::uint64_t>()(k.texture);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.turned ? 1 : 0})
        h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

namespace {

constexpr long long kMaxCopyPixels = 4LL << 20;    // larger pictures are stretched by SDL each time
constexpr long long kMaxTotalPixels = 32LL << 20;  // all copies together (128 MB)
constexpr size_t kMaxCopies = 1024;

bool insidePicture(const SDL_Surface& s, const SDL_Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= s.w && r.y + r.h <= s.h;
}

}  // namespace

bool RenderContext::roomForCopy(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxCopyPixels) return false;
    if (scaledPixels_ + static_cast<long long>(w) * h > kMaxTotalPixels) {
        std::erase_if(scaled_, [](const auto& kv) { return kv.second.texture != nullptr; });
        scaledPixels_ = 0;
    }
    return true;
}

SdlTexturePtr RenderContext::makeCopy(const Texture& texture, const SDL_Rect& source, int w, int h,
                                      bool turned, SDL_Color tint) {
    // A view of the source part, stretched with SDL's own linear filter into a new picture.
    const SDL_Surface& s = texture.surface();
    auto* first = static_cast<std::uint8_t*>(s.pixels) +
                  static_cast<size_t>(source.y) * static_cast<size_t>(s.pitch) +
                  static_cast<size_t>(source.x) * 4;
    const int sw = turned ? h : w, sh = turned ? w : h;
    SurfacePtr part(
        SDL_CreateRGBSurfaceWithFormatFrom(first, source.w, source.h, 32, s.pitch, SDL_PIXELFORMAT_RGBA32));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGBA32));
    if (!part || !out || SDL_SoftStretchLinear(part.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
    if (turned) {
        // A quarter turn clockwise: the stretched picture's left column becomes the top row.
        SurfacePtr t(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (!t) return nullptr;
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(t->pixels) +
                                                 static_cast<size_t>(y) * static_cast<size_t>(t->pitch));
            for (int x = 0; x < w; ++x) {
                const auto* from = static_cast<const std::uint8_t*>(out->pixels) +
                                   static_cast<size_t>(sh - 1 - x) * static_cast<size_t>(out->pitch);
                row[x] = reinterpret_cast<const std::uint32_t*>(from)[y];
            }
        }
        out = std::move(t);
    }
    if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) multiplyInto(*out, tint);
    SdlTexturePtr copy(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!copy || !fillTexture(copy.get(), out->pixels, out->pitch, w, h)) return nullptr;
    SDL_SetTextureBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
    return copy;
}

SDL_Texture* RenderContext::scaledCopy(const Texture& texture, const SDL_Rect& source, int w, int h,
                                       SDL_Color tint, bool& tinted) {
    tinted = false;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxCopyPixels) return nullptr;
    if (!insidePicture(texture.surface(), source)) return nullptr;
    ScaledKey key{texture.id(), source.x, source.y, source.w, source.h, w, h, false};
    auto it = scaled_.find(key);
    if (it != scaled_.end() && (it->second.lifetime.expired() || it->second.revision != texture.revision())) {
        if (it->second.texture) scaledPixels_ -= static_cast<long long>(w) * h;
        if (it->second.tinted) scaledPixels_ -= static_cast<long long>(w) * h;
        scaled_.erase(it);
        it = scaled_.end();
    }
    if (it == scaled_.end()) {
        // First sight: remember it. A size that changes every frame (a tween) never earns a copy.
        if (scaled_.size() >= kMaxCopies) {
            scaled_.clear();
            scaledPixels_ = 0;
        }
        scaled_.emplace(
            key, Scaled{texture.lifetime(), nullptr, texture.revision(), frame_, nullptr, 0, 0, -2, -2});
        return nullptr;
    }
    Scaled& entry = it->second;
    if (entry.texture) return withTint(entry, texture, source, w, h, tint, tinted);
    if (entry.firstFrame == frame_) return nullptr;
    if (!roomForCopy(w, h)) return nullptr;
    it = scaled_.find(key);
    if (it == scaled_.end()) return nullptr;
    it->second.texture = makeCopy(texture, source, w, h, false);
    if (!it->second.texture) return nullptr;
    scaledPixels_ += static_cast<long long>(w) * h;
    return withTint(it->second, texture, source, w, h, tint, tinted);
}

SDL_Texture* RenderContext::withTint(Scaled& entry, const Texture& texture, const SDL_Rect& source, int w,
                                     int h, SDL_Color tint, bool& tinted) {
    const std::uint32_t want = packTint(tint);
    if (want == packTint({255, 255, 255, 255})) return entry.texture.get();
    const bool heldOver = want == entry.lastTint && entry.lastTintFrame < frame_;
    entry.lastTint = want;
    entry.lastTintFrame = frame_;
    if (entry.tinted && entry.tintedWith == want) {
        tinted = true;
        return entry.tinted.get();
    }
    const bool fading = entry.missFrame >= frame_ - 1;
    entry.missFrame = frame_;
    // Null: the caller draws a copy tinted for this draw alone.
    if (fading && !heldOver) return nullptr;
    const long long pixels = static_cast<long long>(w) * h;
    if (!entry.tinted && scaledPixels_ + pixels > kMaxTotalPixels) return nullptr;
    SdlTexturePtr made = makeCopy(texture, source, w, h, false, tint);
    if (!made) return nullptr;
    if (!entry.tinted) scaledPixels_ += pixels;
    entry.tinted = std::move(made);
    entry.tintedWith = want;
    tinted = true;
    return entry.tinted.get();
}

SDL_Texture* RenderContext::turnedCopy(const Texture& texture, const SDL_Rect& source, int w, int h) {
    if (!insidePicture(texture.surface(), source)) return nullptr;
    ScaledKey key{texture.id(), source.x, source.y, source.w, source.h, w, h, true};
    auto it = scaled_.find(key);
    if (it != scaled_.end() && !it->second.lifetime.expired() && it->second.revision == texture.revision() &&
        it->second.texture)
        return it->second.texture.get();
    if (it != scaled_.end()) {
        if (it->second.texture) scaledPixels_ -= static_cast<long long>(w) * h;
        if (it->second.tinted) scaledPixels_ -= static_cast<long long>(w) * h;
        scaled_.erase(it);
    }
    if (!roomForCopy(w, h)) return nullptr;
    if (scaled_.size() >= kMaxCopies) {
        scaled_.clear();
        scaledPixels_ = 0;
    }
    SdlTexturePtr copy = makeCopy(texture, source, w, h, true);
    if (!copy) return nullptr;
    SDL_Texture* drawn = copy.get();
    scaled_.emplace(
        key, Scaled{texture.lifetime(), std::move(copy), texture.revision(), frame_, nullptr, 0, 0, -2, -2});
    scaledPixels_ += static_cast<long long>(w) * h;
    return drawn;
}

bool RenderContext::drawTurnedRectangle(const Texture& texture, SDL_Texture* uploaded,
                                        const std::array<Vec2, 4>& corners, SDL_Color tint,
                                        const SDL_Rect& part, bool flipX, bool flipY) {
    // Corners bottom-left, top-left, top-right, bottom-right of the picture; here its up side
    // (first to second corner) runs across the screen and its right side up or down it.
    constexpr float eps = 0.01f;
    const bool quarter =
        std::fabs(corners[0].y - corners[1].y) < eps && std::fabs(corners[2].y - corners[3].y) < eps &&
        std::fabs(corners[0].x - corners[3].x) < eps && std::fabs(corners[1].x - corners[2].x) < eps;
    if (!quarter) return false;
    const float left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
    const float bottom = std::min(corners[0].y, corners[3].y), top = std::max(corners[0].y, corners[3].y);
    SDL_FRect box = toSdl(ScreenRect{left, bottom, right - left, top - bottom});
    const int x0 = static_cast<int>(std::lround(box.x)), y0 = static_cast<int>(std::lround(box.y));
    const int w = static_cast<int>(std::lround(box.x + box.w)) - x0;
    const int h = static_cast<int>(std::lround(box.y + box.h)) - y0;
    if (w <= 0 || h <= 0) return true;
    // Turned a quarter clockwise, the picture's x axis runs down the screen and its up side right;
    // mirrored where the quad wants the x axis up or the up side left (and for the asked flips).
    const bool xUp = corners[3].y > corners[0].y;
    const bool upLeft = corners[1].x < corners[0].x;
    const auto flip = static_cast<SDL_RendererFlip>(((xUp != flipX) ? SDL_FLIP_VERTICAL : 0) |
                                                    ((upLeft != flipY) ? SDL_FLIP_HORIZONTAL : 0));
    SDL_Texture* copy = turnedCopy(texture, part, w, h);
    SDL_Texture* drawn = copy ? copy : uploaded;
    const bool blend = tint.a < 255 || !texture.opaque();
    SDL_SetTextureBlendMode(drawn, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(drawn, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(drawn, tint.a);
    const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (copy) {
        const SDL_FRect dst{fx, fy, fw, fh};
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, copy, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer_, copy, nullptr, &dst, 0, nullptr, flip);
    } else {
        // Too large for a copy: SDL turns it while drawing, about the box's centre.
        const SDL_FRect dst{fx + (fw - fh) / 2, fy + (fh - fw) / 2, fh, fw};
        SDL_RenderCopyExF(renderer_, uploaded, &part, &dst, 90, nullptr, flip);
    }
    ++drawCalls_;
    return true;
}

void RenderContext::fillRect(const ScreenRect& rect, Color color) {
    if (recording_) {
        note(kFill);
        for (float v : {rect.x, rect.y, rect.width, rect.height}) note(v);
        note(color);
        return;
    }
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    SDL_Color c = color.toSdl();
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect r = toSdl(rect);
    // An opaque fill needs no blending (which is much slower in the software renderer).
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &r);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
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
    if (recording_) {
        note(kQuad);
        note(texture);
        for (Vec2 c : corners) note(c);
        note(tint);
        note(source);
        note((flipX ? 1u : 0u) | (flipY ? 2u : 0u));
        return;
    }
    if (tint.a <= 0) return;
    SDL_Color c = tint.toSdl();
    SDL_Texture* t = nullptr;
    if (texture) {
        t = upload(*texture);
        if (!t) return;
    }
    // An upright rectangle (possibly mirrored) takes SDL's blit path, far faster than triangles.
    constexpr float eps = 0.01f;
    const bool upright =
        std::fabs(corners[0].x - corners[1].x) < eps && std::fabs(corners[2].x - corners[3].x) < eps &&
        std::fabs(corners[0].y - corners[3].y) < eps && std::fabs(corners[1].y - corners[2].y) < eps;
    if (upright) {
        const float left = std::min(corners[0].x, corners[2].x), right = std::max(corners[0].x, corners[2].x);
        const float bottom = std::min(corners[0].y, corners[1].y), top = std::max(corners[0].y, corners[1].y);
        ScreenRect area{left, bottom, right - left, top - bottom};
        if (area.width <= 0 || area.height <= 0) return;
        if (!t) {
            fillRect(area, tint);
            return;
        }
        const bool h = (corners[2].x < corners[0].x) != flipX;
        const bool v = (corners[1].y < corners[0].y) != flipY;
        SDL_FRect dst = toSdl(area);
        SDL_Texture* drawn = t;
        SdlTexturePtr oneOff;
        const bool blend = c.a < 255 || !texture->opaque();
        const SDL_Rect whole{0, 0, texture->width(), texture->height()};
        const SDL_Rect* part = source ? source : &whole;
        if (software_) {
            // Whole pixels, and a ready-made copy at that size when the picture is stretched.
            const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
            const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0;
            const int hh = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
            if (w <= 0 || hh <= 0) return;
            dst = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w),
                   static_cast<float>(hh)};
            if (w != part->w || hh != part->h) {
                bool tinted = false;
                // Only blended draws take the tint from the copy (the modulating blend is the
                // slow blitter); an opaque draw keeps SDL's modulating copy, which is fast.
                const SDL_Color copyTint = blend ? c : SDL_Color{255, 255, 255, 255};
                if (SDL_Texture* copy = scaledCopy(*texture, *part, w, hh, copyTint, tinted)) {
                    drawn = copy;
                    part = nullptr;
                    if (tinted) c = {255, 255, 255, 255};  // the tint is in the copy's pixels
                } else if (packTint(copyTint) != packTint({255, 255, 255, 255}) &&
                           static_cast<long long>(w) * hh <= kMaxCopyPixels &&
                           insidePicture(texture->surface(), *part)) {
                    // No kept copy for this tint (the first sight, a fade): a copy made for this
                    // draw alone, so that the picture is the same whichever frames came before.
                    oneOff = makeCopy(*texture, *part, w, hh, false, copyTint);
                    if (oneOff) {
                        drawn = oneOff.get();
                        part = nullptr;
                        c = {255, 255, 255, 255};
                    }
                }
            }
        }
        SDL_SetTextureBlendMode(drawn, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(drawn, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(drawn, c.a);
        const int flip = (h ? SDL_FLIP_HORIZONTAL : 0) | (v ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0)
            SDL_RenderCopyF(renderer_, drawn, part, &dst);
        else
            SDL_RenderCopyExF(renderer_, drawn, part, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++drawCalls_;
        return;
    }
    if (t && software_) {
        // SDL's software renderer takes two triangles that form an upright rectangle for a plain
        // copy into that rectangle, which stretches a picture turned a quarter into it.
        const SDL_Rect whole{0, 0, texture->width(), texture->height()};
        if (drawTurnedRectangle(*texture, t, corners, c, source ? *source : whole, flipX, flipY)) return;
    }
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        if (source) {
            const float w = static_cast<float>(texture->width()), hh = static_cast<float>(texture->height());
            u0 = static_cast<float>(source->x) / w;
            v0 = static_cast<float>(source->y) / hh;
            u1 = static_cast<float>(source->x + source->w) / w;
            v1 = static_cast<float>(source->y + source->h) / hh;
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
    if (recording_) {
        note(kTriangles);
        note(texture);
        note(static_cast<std::uint32_t>(vertices.size()));
        for (const auto& v : vertices) {
            note(v.position);
            note(v.color);
            note(v.uv);
        }
        note(static_cast<std::uint32_t>(indices.size()));
        for (int i : indices) note(static_cast<std::uint32_t>(i));
        return;
    }
    if (vertices.empty()) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = upload(*texture);
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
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
    if (recording_) {
        note(kPushClip);
        for (float v : {rect.x, rect.y, rect.width, rect.height}) note(v);
        return;
    }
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
    if (recording_) {
        note(kPopClip);
        return;
    }
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

bool RenderContext::copiesExactly() const {
    if (!software_) return false;
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    return sx == 1 && sy == 1 && w == kLogicalWidth && h == kLogicalHeight && viewport.x == 0 &&
           viewport.y == 0 && viewport.w == kLogicalWidth && viewport.h == kLogicalHeight;
}

void RenderContext::drawCached(const std::weak_ptr<const void>& owner, const ScreenRect& area,
                               const std::function<void()>& draw) {
    if (recording_) {
        draw();  // a frame being written down notes the layer's own draws
        return;
    }
    std::erase_if(layers_, [](const Layer& l) { return l.owner.expired(); });
    if (!caching_ || owner.expired() || !copiesExactly()) {
        ++cacheRedraws_;
        draw();
        return;
    }
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) {
        return !l.owner.owner_before(owner) && !owner.owner_before(l.owner);
    });
    if (it == layers_.end()) it = layers_.insert(layers_.end(), Layer{owner, {}, nullptr});
    Layer& layer = *it;

    beginRecord();
    draw();
    Record now = endRecord();
    if (now.unknown) {
        ++cacheRedraws_;
        draw();
        return;
    }
    if (!layer.picture || !now.sameAs(layer.record)) {
        if (!layer.picture) {
            layer.picture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, kLogicalWidth, kLogicalHeight));
            if (!layer.picture) {
                ++cacheRedraws_;
                draw();
                return;
            }
            SDL_SetTextureBlendMode(layer.picture.get(), SDL_BLENDMODE_NONE);
        }
        // The picture has the screen's coordinates: the layer draws into it exactly as onto the
        // screen, under the same clip.
        SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, layer.picture.get());
        applyClip();
        draw();
        SDL_SetRenderTarget(renderer_, screen);
        applyClip();
        layer.record = std::move(now);
        ++cacheRedraws_;
    }
    const SDL_FRect f = toSdl(area);
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), 0, 0};
    r.w = static_cast<int>(std::ceil(f.x + f.w)) - r.x;
    r.h = static_cast<int>(std::ceil(f.y + f.h)) - r.y;
    const SDL_Rect all{0, 0, kLogicalWidth, kLogicalHeight};
    SDL_Rect part{};
    if (!SDL_IntersectRect(&r, &all, &part)) return;
    SDL_RenderCopy(renderer_, layer.picture.get(), &part, &part);
    ++drawCalls_;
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
