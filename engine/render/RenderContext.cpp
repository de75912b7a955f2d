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
    // Converted a band of rows at a time: a full-screen picture needs no second full-size buffer.
    constexpr int kBandRows = 64;
    const int rows = std::min(h, kBandRows);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(rows));
    for (int y = 0; y < h; y += rows) {
        const int n = std::min(rows, h - y);
        const auto* from =
            static_cast<const std::uint8_t*>(rgba) + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        if (SDL_ConvertPixels(w, n, SDL_PIXELFORMAT_RGBA32, from, pitch, kTextureFormat, pixels.data(),
                              w * 4) != 0)
            return false;
        const SDL_Rect band{0, y, w, n};
        if (SDL_UpdateTexture(texture, &band, pixels.data(), w * 4) != 0) return false;
    }
    return true;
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

// A texture's part kept at more sizes than this is being tweened: its sizes that no frame drew
// for kIdleFrames frames are dropped (looked for every kIdleSweepFrames frames).
constexpr size_t kKeptSizes = 2;
constexpr long long kIdleFrames = 60;
constexpr long long kIdleSweepFrames = 30;

/// The whole pixels the software renderer draws an upright rectangle into (SDL coordinates).
SDL_Rect wholePixels(const SDL_FRect& dst) {
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    return {x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
            static_cast<int>(std::lround(dst.y + dst.h)) - y0};
}

/// The upright rectangle (screen space) that four corners span when they form one.
std::optional<ScreenRect> uprightArea(const std::array<Vec2, 4>& corners) {
    constexpr float eps = 0.01f;
    const bool upright =
        std::fabs(corners[0].x - corners[1].x) < eps && std::fabs(corners[2].x - corners[3].x) < eps &&
        std::fabs(corners[0].y - corners[3].y) < eps && std::fabs(corners[1].y - corners[2].y) < eps;
    if (!upright) return std::nullopt;
    const float left = std::min(corners[0].x, corners[2].x), right = std::max(corners[0].x, corners[2].x);
    const float bottom = std::min(corners[0].y, corners[1].y), top = std::max(corners[0].y, corners[1].y);
    return ScreenRect{left, bottom, right - left, top - bottom};
}

// What each helper call writes first into a record.
enum Op : std::uint32_t {
    kBeginFrame = 1,
    kFill,
    kQuad,
    kTriangles,
    kPushClip,
    kPopClip,
    kLayerBegin,
    kLayerEnd
};

constexpr SDL_Rect kScreen{0, 0, kLogicalWidth, kLogicalHeight};

/// The whole pixels a clip rectangle keeps (y down); empty ones keep nothing.
SDL_Rect clipPixels(const ScreenRect& rect) {
    SDL_FRect f = RenderContext::toSdl(rect);
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), 0, 0};
    r.w = std::max(static_cast<int>(std::ceil(f.x + f.w)) - r.x, 0);
    r.h = std::max(static_cast<int>(std::ceil(f.y + f.h)) - r.y, 0);
    return r;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{a.x, a.y, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

bool empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool drawsPixels(std::uint32_t op) {
    return op == kBeginFrame || op == kFill || op == kQuad || op == kTriangles;
}

long long area(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

/// Rectangles that do not overlap, covering `parts`: overlapping ones are merged, and beyond a
/// few the two whose union wastes least.
std::vector<SDL_Rect> disjoint(std::vector<SDL_Rect> parts) {
    constexpr size_t kMaxParts = 6;
    std::erase_if(parts, [](const SDL_Rect& r) { return empty(r); });
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j)
                if (SDL_HasIntersection(&parts[i], &parts[j])) {
                    SDL_UnionRect(&parts[i], &parts[j], &parts[i]);
                    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
        if (!merged && parts.size() > kMaxParts) {
            size_t bi = 0, bj = 1;
            long long best = -1;
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j) {
                    SDL_Rect u;
                    SDL_UnionRect(&parts[i], &parts[j], &u);
                    const long long waste = area(u) - area(parts[i]) - area(parts[j]);
                    if (best < 0 || waste < best) {
                        best = waste;
                        bi = i;
                        bj = j;
                    }
                }
            SDL_UnionRect(&parts[bi], &parts[bj], &parts[bi]);
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(bj));
            merged = true;
        }
    }
    return parts;
}

}  // namespace

namespace {

/// The clips in force along a record's calls, told apart by whether they keep any of the screen
/// out (a camera's clip over the whole screen keeps out nothing).
struct ClipDepth {
    std::vector<bool> limits;
    void step(const RenderContext::Record::Call& c) {
        if (c.op == kPushClip) {
            const SDL_Rect r = clipPixels(c.rect);
            const bool all =
                r.x <= 0 && r.y <= 0 && r.x + r.w >= kLogicalWidth && r.y + r.h >= kLogicalHeight;
            limits.push_back(!all || limiting());
        }
        if (c.op == kPopClip && !limits.empty()) limits.pop_back();
    }
    bool limiting() const { return !limits.empty() && limits.back(); }
};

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
    recordClips_.clear();
}

RenderContext::Record::Call& RenderContext::addCall(std::uint32_t op) {
    Record::Call& call = record_.calls.emplace_back();
    call.op = op;
    call.begin = static_cast<std::uint32_t>(record_.words.size());
    note(op);
    return call;
}

void RenderContext::finishCall(Record::Call& call, SDL_FRect box, bool exact) {
    call.end = static_cast<std::uint32_t>(record_.words.size());
    const SDL_Rect clip = recordClips_.empty() ? kScreen : recordClips_.back();
    call.source = call.hasSource ? call.source : SDL_Rect{0, 0, 0, 0};
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    for (std::uint32_t i = call.begin; i < call.end; ++i) mix(record_.words[i]);
    for (int v : {clip.x, clip.y, clip.w, clip.h}) mix(static_cast<std::uint32_t>(v));
    call.key = h;
    call.exact = exact;
    if (box.w <= 0 || box.h <= 0) {
        call.bounds = {0, 0, 0, 0};
        return;
    }
    // A pixel beyond the box on every side: rounding to whole pixels and filtering reach no farther.
    SDL_Rect r{static_cast<int>(std::floor(box.x)) - 1, static_cast<int>(std::floor(box.y)) - 1, 0, 0};
    r.w = static_cast<int>(std::ceil(box.x + box.w)) + 1 - r.x;
    r.h = static_cast<int>(std::ceil(box.y + box.h)) + 1 - r.y;
    call.bounds = intersection(intersection(r, clip), kScreen);
}

std::vector<SDL_Rect> RenderContext::damage(const Record& frame, const Record& shown) {
    if (frame.unknown || shown.unknown) return {kScreen};
    // The common case at rest: the very same frame.
    if (frame.words == shown.words &&
        std::none_of(shown.calls.begin(), shown.calls.end(), [](const Record::Call& c) { return c.stale; }) &&
        std::none_of(shown.textures.begin(), shown.textures.end(),
                     [](const std::weak_ptr<const void>& t) { return t.expired(); }))
        return {};
    // The draws of both frames matched in order, greedily: each draw of the new frame takes the
    // first draw of the old one after the last match that is the very same call. A pixel that no
    // unmatched draw touches is drawn by the same draws in the same order in both frames.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byKey;
    for (std::uint32_t i = 0; i < shown.calls.size(); ++i)
        if (drawsPixels(shown.calls[i].op)) byKey[shown.calls[i].key].push_back(i);
    std::unordered_map<std::uint64_t, size_t> cursor;
    std::vector<bool> matched(shown.calls.size(), false);
    std::vector<SDL_Rect> parts;
    long long last = -1;
    auto same = [&](const Record::Call& a, const Record::Call& b) {
        if (a.end - a.begin != b.end - b.begin) return false;
        if (!std::equal(frame.words.begin() + a.begin, frame.words.begin() + a.end,
                        shown.words.begin() + b.begin))
            return false;
        return !b.stale && (!b.texture || !b.life.expired());
    };
    for (const Record::Call& c : frame.calls) {
        if (!drawsPixels(c.op)) continue;
        bool found = false;
        if (auto it = byKey.find(c.key); it != byKey.end()) {
            size_t& at = cursor[c.key];
            const std::vector<std::uint32_t>& list = it->second;
            while (at < list.size() && static_cast<long long>(list[at]) <= last) ++at;
            for (size_t k = at; k < list.size(); ++k)
                if (same(c, shown.calls[list[k]])) {
                    last = list[k];
                    matched[list[k]] = true;
                    at = k + 1;
                    found = true;
                    break;
                }
        }
        if (!found) parts.push_back(c.bounds);
    }
    for (size_t i = 0; i < shown.calls.size(); ++i)
        if (drawsPixels(shown.calls[i].op) && !matched[i]) parts.push_back(shown.calls[i].bounds);
    parts = disjoint(std::move(parts));
    if (parts.empty()) return parts;
    // A draw that a clip would change lies whole inside the part that draws it again.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Record::Call& c : frame.calls) {
            if (c.exact || !drawsPixels(c.op) || empty(c.bounds)) continue;
            for (SDL_Rect& p : parts)
                if (SDL_HasIntersection(&p, &c.bounds) && !inside(c.bounds, p)) {
                    SDL_UnionRect(&p, &c.bounds, &p);
                    grown = true;
                }
        }
        if (grown) parts = disjoint(std::move(parts));
    }
    return parts;
}

bool RenderContext::hidden(const Record& frame, const std::weak_ptr<const void>& texture) {
    if (frame.unknown) return false;
    auto same = [&texture](const std::weak_ptr<const void>& w) {
        return !w.owner_before(texture) && !texture.owner_before(w);
    };
    size_t last = frame.calls.size();
    for (size_t i = frame.calls.size(); i-- > 0;) {
        const Record::Call& c = frame.calls[i];
        if ((c.op == kQuad || c.op == kTriangles) && c.texture && same(c.life)) {
            last = i;
            break;
        }
    }
    if (last == frame.calls.size() || empty(frame.calls[last].bounds)) return false;
    const SDL_Rect& drawn = frame.calls[last].bounds;
    for (size_t i = last + 1; i < frame.calls.size(); ++i) {
        const Record::Call& c = frame.calls[i];
        if ((c.op == kFill || (c.op == kQuad && c.exact)) && c.color.a >= 0.5f && inside(drawn, c.bounds))
            return true;
    }
    return false;
}

size_t RenderContext::heldPrefix(const Record& frame, const Record& before) {
    if (before.unknown) return 0;
    // Calls are compared whole; the backdrop may end only where no kept layer is open.
    size_t end = 0;
    int depth = 0;
    const size_t n = std::min(frame.calls.size(), before.calls.size());
    for (size_t i = 0; i < n; ++i) {
        const Record::Call& c = frame.calls[i];
        const Record::Call& b = before.calls[i];
        if (c.key != b.key || c.end - c.begin != b.end - b.begin ||
            !std::equal(frame.words.begin() + c.begin, frame.words.begin() + c.end,
                        before.words.begin() + b.begin) ||
            b.stale || (b.texture && b.life.expired()))
            break;
        if (c.op == kLayerBegin) ++depth;
        if (c.op == kLayerEnd) --depth;
        if (depth == 0 && i > 0) end = i;
    }
    return end;
}

bool RenderContext::backdropFits(const Record& frame) const {
    if (!backdrop_.drawn || backdrop_.end >= frame.calls.size()) return false;
    const std::uint32_t words = frame.calls[backdrop_.end].end;
    return backdrop_.words.size() == words &&
           std::equal(backdrop_.words.begin(), backdrop_.words.end(), frame.words.begin()) &&
           std::none_of(backdrop_.textures.begin(), backdrop_.textures.end(),
                        [](const std::weak_ptr<const void>& t) { return t.expired(); });
}

std::vector<SDL_Rect> RenderContext::draw(const Record& frame, const Record* before, bool onlyChanges) {
    std::vector<SDL_Rect> parts = drawRecord(frame, before, onlyChanges);
    if (software_) releaseUnstretched(frame);
    return parts;
}

void RenderContext::releaseUnstretched(const Record& frame) {
    // The software path draws from its own copies, and reads a texture's CPU copy again only to
    // stretch or turn the picture: one that no frame since its upload stretched lets it go (a
    // picture its file holds; one read again since keeps it).
    for (const Record::Call& call : frame.calls) {
        if (!call.texture || call.life.expired()) continue;
        auto it = uploads_.find(call.texture->id());
        if (it == uploads_.end() || !it->second.texture) continue;
        Upload& up = it->second;
        if (up.stretched || up.released || up.revision != call.texture->revision()) continue;
        call.texture->releasePixels();
        up.released = true;
    }
}

std::vector<SDL_Rect> RenderContext::drawRecord(const Record& frame, const Record* before, bool onlyChanges) {
    provisional_ = false;
    inexact_ = false;
    provisionalCalls_.clear();
    if (frame.unknown) return {};
    if (onlyChanges && before) {
        std::vector<SDL_Rect> parts = damage(frame, *before);
        if (parts.empty()) return parts;
        if (!(parts.size() == 1 && sameRect(parts[0], kScreen))) {
            startFrame();
            for (const SDL_Rect& part : parts) {
                damage_ = &part;
                applyClip();
                drawCalls(frame, 0, frame.calls.size());
            }
            damage_ = nullptr;
            clips_.clear();
            applyClip();
            // A draw that came out otherwise under its part's clip: the whole frame instead.
            if (!inexact_) return parts;
            provisional_ = false;
            provisionalCalls_.clear();
        }
    }
    // The backdrop: the calls that held since the frame before, or all that lies beneath a dim
    // over the whole screen (a pop-up's), drawn from a picture of them.
    const bool exact = caching_ && copiesExactly();
    const size_t held = exact && heldBackdrop_ && before ? heldPrefix(frame, *before) : 0;
    const size_t dimmed = exact ? lastDim(frame) : 0;
    size_t dim = dimmed;
    const bool fits = caching_ && backdropFits(frame);
    // What lies beneath the dim changed in the frame before as well (a video under it): drawn
    // directly until it holds, instead of being drawn into a picture that is thrown away again.
    if (!fits && backdropMade_ == frame_) dim = 0;
    size_t want = std::max(held, dim);
    // An opaque draw over the whole screen beyond it hides it all.
    if (want > 0 && software_ && offscreen_ && lastCover(frame, frame.calls.size()) > want) want = 0;
    if (want == 0 && !fits) {
        // The picture goes with the dim it was kept for (a closed pop-up, another scene).
        if (dimmed == 0)
            backdrop_ = Backdrop{};
        else
            backdrop_.drawn = false;
        drawWhole(frame, frame.calls.size());
        return {kScreen};
    }
    size_t end = fits ? backdrop_.end : 0;
    if (!fits || want > end) {
        if (!backdrop_.picture) {
            backdrop_.picture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_TARGET, kLogicalWidth,
                                                      kLogicalHeight));
            if (backdrop_.picture) SDL_SetTextureBlendMode(backdrop_.picture.get(), SDL_BLENDMODE_NONE);
        }
        if (!backdrop_.picture) {
            drawWhole(frame, frame.calls.size());
            return {kScreen};
        }
        end = want;
        SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, backdrop_.picture.get());
        drawWhole(frame, end + 1);
        SDL_SetRenderTarget(renderer_, screen);
        // A picture with a draw that a later frame would make otherwise is not kept.
        backdrop_.drawn = !provisional_;
        backdrop_.end = end;
        backdrop_.words.assign(frame.words.begin(), frame.words.begin() + frame.calls[end].end);
        backdrop_.textures.clear();
        for (size_t i = 0; i <= end; ++i)
            if (frame.calls[i].texture) backdrop_.textures.push_back(frame.calls[i].life);
        backdropMade_ = frame_;
        ++backdropRedraws_;
    } else {
        startFrame();
    }
    clips_.clear();
    applyClip();
    SDL_RenderCopy(renderer_, backdrop_.picture.get(), &kScreen, &kScreen);
    ++drawCalls_;
    // The clips in force after the backdrop, then the rest of the frame.
    for (size_t i = 1; i <= end; ++i) {
        if (frame.calls[i].op == kPushClip) pushClip(frame.calls[i].rect);
        if (frame.calls[i].op == kPopClip) popClip();
    }
    drawCalls(frame, end + 1, frame.calls.size());
    return {kScreen};
}

size_t RenderContext::lastCover(const Record& frame, size_t to) {
    if (frame.unknown) return 0;
    size_t cover = 0;
    ClipDepth clips;
    int layers = 0;
    for (size_t i = 0; i < std::min(to, frame.calls.size()); ++i) {
        const Record::Call& c = frame.calls[i];
        clips.step(c);
        if (c.op == kLayerBegin) ++layers;
        if (c.op == kLayerEnd) layers = std::max(layers - 1, 0);
        if (clips.limiting() || layers > 0 || c.stale) continue;
        bool covers = false;
        if (c.op == kFill) {
            covers = c.color.toSdl().a == 255 && c.rect.x <= 0 && c.rect.y <= 0 &&
                     c.rect.x + c.rect.width >= kLogicalWidth && c.rect.y + c.rect.height >= kLogicalHeight;
        } else if (c.op == kQuad && c.texture && !c.life.expired() && c.color.toSdl().a == 255 &&
                   c.texture->opaque()) {
            // An upright opaque picture over the whole screen (drawn at whole pixels, unblended).
            constexpr float eps = 0.01f;
            const auto& k = c.corners;
            const bool upright = std::fabs(k[0].x - k[1].x) < eps && std::fabs(k[2].x - k[3].x) < eps &&
                                 std::fabs(k[0].y - k[3].y) < eps && std::fabs(k[1].y - k[2].y) < eps;
            const float x0 = std::min(k[0].x, k[2].x), x1 = std::max(k[0].x, k[2].x);
            const float y0 = std::min(k[0].y, k[1].y), y1 = std::max(k[0].y, k[1].y);
            covers = upright && x0 <= 0 && y0 <= 0 && x1 >= kLogicalWidth && y1 >= kLogicalHeight;
        }
        if (covers) cover = i;
    }
    return cover;
}

size_t RenderContext::lastDim(const Record& frame) {
    if (frame.unknown) return 0;
    size_t dim = 0;
    ClipDepth clips;
    int layers = 0;
    for (size_t i = 0; i < frame.calls.size(); ++i) {
        const Record::Call& c = frame.calls[i];
        clips.step(c);
        if (c.op == kLayerBegin) ++layers;
        if (c.op == kLayerEnd) layers = std::max(layers - 1, 0);
        if (clips.limiting() || layers > 0 || c.stale || c.color.a < 0.5f) continue;
        // A see-through fill or upright picture over the whole screen.
        bool covers = false;
        if (c.op == kFill) {
            covers = c.color.toSdl().a < 255 && c.rect.x <= 0 && c.rect.y <= 0 &&
                     c.rect.x + c.rect.width >= kLogicalWidth && c.rect.y + c.rect.height >= kLogicalHeight;
        } else if (c.op == kQuad && c.texture && !c.life.expired() && c.exact &&
                   (c.color.toSdl().a < 255 || !c.texture->opaque())) {
            const auto& k = c.corners;
            const float x0 = std::min(k[0].x, k[2].x), x1 = std::max(k[0].x, k[2].x);
            const float y0 = std::min(k[0].y, k[1].y), y1 = std::max(k[0].y, k[1].y);
            covers = x0 <= 0 && y0 <= 0 && x1 >= kLogicalWidth && y1 >= kLogicalHeight;
        }
        if (covers) dim = i;
    }
    return dim;
}

void RenderContext::drawWhole(const Record& frame, size_t to) {
    // What an opaque draw over the whole screen hides later is never drawn.
    const size_t from = software_ && offscreen_ ? lastCover(frame, to) : 0;
    if (from > 0) startFrame();
    drawCalls(frame, from, to);
}

void RenderContext::drawCalls(const Record& frame, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        const Record::Call& c = frame.calls[i];
        if (c.op == kLayerBegin) {
            const size_t stop = std::min<size_t>(c.groupEnd, to);
            if (!damage_ || recording_ || SDL_HasIntersection(&c.bounds, damage_))
                drawCached(c.life, c.rect, [&frame, this, i, stop] { drawCalls(frame, i + 1, stop); });
            i = stop;
            continue;
        }
        if (damage_ && !recording_ && drawsPixels(c.op) && c.op != kBeginFrame &&
            !SDL_HasIntersection(&c.bounds, damage_))
            continue;
        drawCall(frame, c);
        if (callProvisional_) {
            callProvisional_ = false;
            if (recording_) continue;
            provisional_ = true;
            provisionalCalls_.push_back(static_cast<std::uint32_t>(i));
            // Cut by its part's clip, SDL's stretch starts its filter elsewhere than unclipped.
            if (damage_ && !inside(c.bounds, *damage_)) inexact_ = true;
        }
    }
}

void RenderContext::drawCall(const Record& frame, const Record::Call& c) {
    switch (c.op) {
        case kBeginFrame:
            if (damage_ && !recording_)
                clearScreen(c.hasColor ? std::optional<Color>(c.color) : std::nullopt);
            else
                beginFrame(c.hasColor ? std::optional<Color>(c.color) : std::nullopt);
            break;
        case kFill:
            fillRect(c.rect, c.color);
            break;
        case kQuad:
            drawQuad(c.texture, c.corners, c.color, c.hasSource ? &c.source : nullptr, (c.flips & 1) != 0,
                     (c.flips & 2) != 0);
            break;
        case kTriangles:
            drawTriangles(c.texture, std::span(frame.vertices).subspan(c.first, c.count),
                          std::span(frame.indices).subspan(c.firstIndex, c.indexCount));
            break;
        case kPushClip:
            pushClip(c.rect);
            break;
        case kPopClip:
            popClip();
            break;
        default:
            break;
    }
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
        Record::Call& call = addCall(kBeginFrame);
        note(screen ? 1u : 0u);
        if (screen) note(*screen);
        call.hasColor = screen.has_value();
        if (screen) call.color = *screen;
        finishCall(call, screen ? SDL_FRect{0, 0, kLogicalWidth, kLogicalHeight} : SDL_FRect{0, 0, 0, 0},
                   true);
        recordClips_.clear();
        return;
    }
    startFrame();
    clearScreen(screen);
}

void RenderContext::startFrame() {
    drawCalls_ = 0;
    ++frame_;
    if (frame_ % kIdleSweepFrames == 0) dropIdleCopies();
    clips_.clear();
    applyClip();
}

void RenderContext::clearScreen(std::optional<Color> screen) {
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
        // The offscreen target is the logical screen; a fill (unlike a clear) keeps to the clip.
        const SDL_Color c = screen->withAlpha(1).toSdl();
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(renderer_, &kScreen);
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
    up.released = false;
    // The window's renderer draws from its own copy from now on; a picture that its file holds
    // lets the CPU copy go. The software path keeps it until the frame is drawn, unless it
    // stretches the picture (see releaseUnstretched).
    if (!software_) texture.releasePixels();
    return up.texture.get();
}

void RenderContext::markStretched(const Texture& texture) {
    if (auto it = uploads_.find(texture.id()); it != uploads_.end()) it->second.stretched = true;
}

void RenderContext::collectUploads() {
    std::erase_if(uploads_, [](const auto& kv) { return kv.second.lifetime.expired(); });
    std::erase_if(tinted_, [this](const auto& kv) {
        if (!kv.second.lifetime.expired()) return false;
        tintedPixels_ -= static_cast<long long>(kv.first.w) * kv.first.h;
        return true;
    });
    std::erase_if(scaled_, [this](const auto& kv) {
        if (!kv.second.lifetime.expired()) return false;
        if (kv.second.texture) scaledPixels_ -= static_cast<long long>(kv.first.w) * kv.first.h;
        if (kv.second.tinted) scaledPixels_ -= static_cast<long long>(kv.first.w) * kv.first.h;
        return true;
    });
}

void RenderContext::noteCopyUse(const Texture& texture, const SDL_Rect* source,
                                const std::array<Vec2, 4>& corners) {
    if (scaled_.empty()) return;
    const std::optional<ScreenRect> area = uprightArea(corners);
    if (!area || area->width <= 0 || area->height <= 0) return;
    const SDL_Rect px = wholePixels(toSdl(*area));
    const SDL_Rect part = source ? *source : SDL_Rect{0, 0, texture.width(), texture.height()};
    if (px.w <= 0 || px.h <= 0 || (px.w == part.w && px.h == part.h)) return;
    auto it = scaled_.find(ScaledKey{texture.id(), part.x, part.y, part.w, part.h, px.w, px.h, false});
    if (it != scaled_.end()) it->second.lastFrame = frame_;
}

void RenderContext::dropIdleCopies() {
    // How many sizes each texture's part is kept at.
    struct Part {
        std::uint64_t texture;
        int sx, sy, sw, sh;
        bool operator==(const Part&) const = default;
    };
    struct PartHash {
        size_t operator()(const Part& p) const {
            size_t h = std::hash<std::uint64_t>()(p.texture);
            for (int v : {p.sx, p.sy, p.sw, p.sh}) h = h * 1000003u ^ static_cast<size_t>(v);
            return h;
        }
    };
    std::unordered_map<Part, size_t, PartHash> sizes;
    for (const auto& kv : scaled_)
        if (!kv.first.turned)
            ++sizes[Part{kv.first.texture, kv.first.sx, kv.first.sy, kv.first.sw, kv.first.sh}];
    std::erase_if(scaled_, [&](const auto& kv) {
        const ScaledKey& k = kv.first;
        if (k.turned || kv.second.lastFrame >= frame_ - kIdleFrames) return false;
        if (sizes[Part{k.texture, k.sx, k.sy, k.sw, k.sh}] <= kKeptSizes) return false;
        if (kv.second.texture) scaledPixels_ -= static_cast<long long>(k.w) * k.h;
        if (kv.second.tinted) scaledPixels_ -= static_cast<long long>(k.w) * k.h;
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
constexpr long long kMaxTintedPixels = 4LL << 20;  // unscaled tinted copies together (16 MB)

bool insidePicture(const SDL_Surface& s, const SDL_Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= s.w && r.y + r.h <= s.h;
}

}  // namespace

bool RenderContext::roomForCopy(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxCopyPixels) return false;
    if (scaledPixels_ + static_cast<long long>(w) * h > kMaxTotalPixels) {
        std::erase_if(scaled_, [](const auto& kv) { return kv.second.texture || kv.second.tinted; });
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
    if (!part || !out) return nullptr;
    if (!turned && sw == source.w && sh == source.h) {
        // The same size (a tinted copy): the pixels as they are.
        for (int y = 0; y < sh; ++y)
            std::memcpy(static_cast<std::uint8_t*>(out->pixels) +
                            static_cast<size_t>(y) * static_cast<size_t>(out->pitch),
                        first + static_cast<size_t>(y) * static_cast<size_t>(s.pitch),
                        static_cast<size_t>(sw) * 4);
    } else if (SDL_SoftStretchLinear(part.get(), nullptr, out.get(), nullptr) != 0) {
        return nullptr;
    }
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
    // A copy without a see-through pixel (a nine-slice's centre) is marked, so that drawing it
    // at full alpha copies it instead of blending.
    bool opaque = true;
    for (int y = 0; y < out->h && opaque; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(out->pixels) +
                          static_cast<size_t>(y) * static_cast<size_t>(out->pitch);
        for (int x = 0; x < out->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    if (opaque) SDL_SetTextureUserData(copy.get(), this);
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
        scaled_.emplace(key, Scaled{texture.lifetime(), nullptr, texture.revision(), frame_, nullptr, 0, 0,
                                    -2, -2, frame_});
        return nullptr;
    }
    Scaled& entry = it->second;
    entry.lastFrame = frame_;
    if (!entry.texture && !entry.tinted && entry.firstFrame == frame_) return nullptr;
    // The plain copy is made only for draws that use it: a picture always drawn tinted (a dim)
    // keeps the tinted one alone.
    if (packTint(tint) != packTint({255, 255, 255, 255}))
        return withTint(entry, texture, source, w, h, tint, tinted);
    if (entry.texture) return entry.texture.get();
    if (!roomForCopy(w, h)) return nullptr;
    it = scaled_.find(key);
    if (it == scaled_.end()) return nullptr;
    it->second.texture = makeCopy(texture, source, w, h, false);
    if (!it->second.texture) return nullptr;
    scaledPixels_ += static_cast<long long>(w) * h;
    return it->second.texture.get();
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
    // The copy at the tint before goes first: the two are never held at once.
    if (entry.tinted) {
        entry.tinted.reset();
        scaledPixels_ -= pixels;
    }
    SdlTexturePtr made = makeCopy(texture, source, w, h, false, tint);
    if (!made) return nullptr;
    scaledPixels_ += pixels;
    entry.tinted = std::move(made);
    entry.tintedWith = want;
    tinted = true;
    return entry.tinted.get();
}

SDL_Texture* RenderContext::tintedCopy(const Texture& texture, const SDL_Rect& source, SDL_Color tint) {
    if (!insidePicture(texture.surface(), source)) return nullptr;
    const long long pixels = static_cast<long long>(source.w) * source.h;
    if (pixels > kMaxTintedPixels) return nullptr;
    const ScaledKey key{texture.id(), source.x, source.y, source.w, source.h, source.w, source.h, false};
    const std::uint32_t want = packTint(tint);
    auto it = tinted_.find(key);
    if (it != tinted_.end()) {
        Tinted& kept = it->second;
        if (!kept.lifetime.expired() && kept.revision == texture.revision() && kept.tint == want)
            return kept.texture.get();
        tintedPixels_ -= pixels;
        tinted_.erase(it);
    }
    if (tintedPixels_ + pixels > kMaxTintedPixels) {
        tinted_.clear();
        tintedPixels_ = 0;
    }
    SdlTexturePtr copy = makeCopy(texture, source, source.w, source.h, false, tint);
    if (!copy) return nullptr;
    SDL_Texture* drawn = copy.get();
    tinted_.emplace(key, Tinted{texture.lifetime(), texture.revision(), want, std::move(copy)});
    tintedPixels_ += pixels;
    return drawn;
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
    scaled_.emplace(key, Scaled{texture.lifetime(), std::move(copy), texture.revision(), frame_, nullptr, 0,
                                0, -2, -2, frame_});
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
        callProvisional_ = true;
        const SDL_FRect dst{fx + (fw - fh) / 2, fy + (fh - fw) / 2, fh, fw};
        SDL_RenderCopyExF(renderer_, uploaded, &part, &dst, 90, nullptr, flip);
    }
    ++drawCalls_;
    return true;
}

void RenderContext::fillRect(const ScreenRect& rect, Color color) {
    if (recording_) {
        Record::Call& call = addCall(kFill);
        for (float v : {rect.x, rect.y, rect.width, rect.height}) note(v);
        note(color);
        call.rect = rect;
        call.color = color;
        finishCall(call,
                   rect.width > 0 && rect.height > 0 && color.a > 0 ? toSdl(rect) : SDL_FRect{0, 0, 0, 0},
                   true);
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
        Record::Call& call = addCall(kQuad);
        note(texture);
        for (Vec2 c : corners) note(c);
        note(tint);
        note(source);
        note((flipX ? 1u : 0u) | (flipY ? 2u : 0u));
        call.texture = texture;
        if (texture) call.life = texture->lifetime();
        call.corners = corners;
        call.color = tint;
        call.hasSource = source != nullptr;
        if (source) call.source = *source;
        call.flips = static_cast<std::uint8_t>((flipX ? 1 : 0) | (flipY ? 2 : 0));
        constexpr float eps = 0.01f;
        const bool upright =
            std::fabs(corners[0].x - corners[1].x) < eps && std::fabs(corners[2].x - corners[3].x) < eps &&
            std::fabs(corners[0].y - corners[3].y) < eps && std::fabs(corners[1].y - corners[2].y) < eps;
        SDL_FRect box{0, 0, 0, 0};
        if (tint.a > 0) {
            float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
            for (Vec2 c : corners) {
                x0 = std::min(x0, c.x);
                x1 = std::max(x1, c.x);
                y0 = std::min(y0, c.y);
                y1 = std::max(y1, c.y);
            }
            box = toSdl(ScreenRect{x0, y0, x1 - x0, y1 - y0});
        }
        finishCall(call, box, upright);
        if (software_ && texture && tint.a > 0 && upright) noteCopyUse(*texture, source, corners);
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
            const SDL_Rect px = wholePixels(dst);
            const int x0 = px.x, y0 = px.y, w = px.w, hh = px.h;
            if (w <= 0 || hh <= 0) return;
            dst = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w),
                   static_cast<float>(hh)};
            if (w != part->w || hh != part->h) {
                markStretched(*texture);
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
            } else if (blend && packTint(c) != packTint({255, 255, 255, 255})) {
                // A tinted blended picture at its own size (labels): the tint multiplied into a
                // kept copy, the very pixels SDL's modulating blitter makes several times slower.
                if (SDL_Texture* copy = tintedCopy(*texture, *part, c)) {
                    drawn = copy;
                    part = nullptr;
                    c = {255, 255, 255, 255};
                }
            }
        }
        // SDL stretching a picture itself (no kept copy yet) makes other pixels than a kept copy
        // will, and under a clip starts its filter elsewhere than unclipped.
        if (software_ && part &&
            (static_cast<float>(part->w) != dst.w || static_cast<float>(part->h) != dst.h))
            callProvisional_ = true;
        // A copy marked opaque (see makeCopy) at full alpha is copied, which is several times faster
        // and gives the very pixels blending would.
        const bool blendDrawn = blend && (drawn == t || c.a < 255 || SDL_GetTextureUserData(drawn) != this);
        SDL_SetTextureBlendMode(drawn, blendDrawn ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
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
        markStretched(*texture);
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
        Record::Call& call = addCall(kTriangles);
        note(texture);
        note(static_cast<std::uint32_t>(vertices.size()));
        for (const auto& v : vertices) {
            note(v.position);
            note(v.color);
            note(v.uv);
        }
        note(static_cast<std::uint32_t>(indices.size()));
        for (int i : indices) note(static_cast<std::uint32_t>(i));
        call.texture = texture;
        if (texture) call.life = texture->lifetime();
        call.first = static_cast<std::uint32_t>(record_.vertices.size());
        call.count = static_cast<std::uint32_t>(vertices.size());
        call.firstIndex = static_cast<std::uint32_t>(record_.indices.size());
        call.indexCount = static_cast<std::uint32_t>(indices.size());
        record_.vertices.insert(record_.vertices.end(), vertices.begin(), vertices.end());
        record_.indices.insert(record_.indices.end(), indices.begin(), indices.end());
        SDL_FRect box{0, 0, 0, 0};
        if (!vertices.empty()) {
            float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
            for (const auto& v : vertices) {
                x0 = std::min(x0, v.position.x);
                x1 = std::max(x1, v.position.x);
                y0 = std::min(y0, v.position.y);
                y1 = std::max(y1, v.position.y);
            }
            box = toSdl(ScreenRect{x0, y0, x1 - x0, y1 - y0});
        }
        finishCall(call, box, false);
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
        Record::Call& call = addCall(kPushClip);
        for (float v : {rect.x, rect.y, rect.width, rect.height}) note(v);
        call.rect = rect;
        finishCall(call, SDL_FRect{0, 0, 0, 0}, true);
        SDL_Rect r = clipPixels(rect);
        if (!recordClips_.empty()) r = intersection(recordClips_.back(), r);
        recordClips_.push_back(r);
        return;
    }
    SDL_Rect r = clipPixels(rect);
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
        Record::Call& call = addCall(kPopClip);
        finishCall(call, SDL_FRect{0, 0, 0, 0}, true);
        if (!recordClips_.empty()) recordClips_.pop_back();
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
        // A frame being written down notes the layer's own draws, between marks that let the
        // frame draw them from the layer's picture again.
        const size_t first = record_.calls.size();
        Record::Call& begin = addCall(kLayerBegin);
        for (float v : {area.x, area.y, area.width, area.height}) note(v);
        begin.rect = area;
        begin.life = owner;
        finishCall(begin, toSdl(area), true);
        draw();
        Record::Call& end = addCall(kLayerEnd);
        finishCall(end, SDL_FRect{0, 0, 0, 0}, true);
        record_.calls[first].groupEnd = static_cast<std::uint32_t>(record_.calls.size() - 1);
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
        // The whole layer, whatever part of the screen is being drawn again.
        SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
        const SDL_Rect* damage = damage_;
        damage_ = nullptr;
        SDL_SetRenderTarget(renderer_, layer.picture.get());
        applyClip();
        draw();
        SDL_SetRenderTarget(renderer_, screen);
        damage_ = damage;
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
    if (clips_.empty() && !damage_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r = clips_.empty() ? kScreen : clips_.back();
    if (damage_) r = intersection(r, *damage_);
    if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};  // nothing visible: a clip outside the screen
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace engine
