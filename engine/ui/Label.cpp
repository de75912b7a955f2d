#include "engine/ui/Label.h"

#include <cmath>

#include "engine/ui/FontCache.h"
#include "engine/ui/TextCatalogue.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
int ttfStyle(Label::Style s) {
    switch (s) {
        case Label::Style::Bold:
            return TTF_STYLE_BOLD;
        case Label::Style::Italic:
            return TTF_STYLE_ITALIC;
        case Label::Style::BoldItalic:
            return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        case Label::Style::Normal:
            break;
    }
    return TTF_STYLE_NORMAL;
}

int ttfAlign(TextAnchor a) {
    float h = horizontalAlignment(a);
    return h == 0 ? TTF_WRAPPED_ALIGN_LEFT : h == 1 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
}
}  // namespace

const std::string& Label::shownText() {
    if (!translated_) return text_;
    auto* catalogue = engine().find<TextCatalogue>();
    const int generation = catalogue ? catalogue->generation() : 0;
    if (*shownFor_ != text_ || *shownGeneration_ != generation || !*shownValid_) {
        *shown_ = catalogue ? catalogue->translate(text_) : text_;
        *shownFor_ = text_;
        *shownGeneration_ = generation;
        *shownValid_ = true;
    }
    return *shown_;
}

Label::Key Label::currentKey() {
    const ScreenRect r = rectTransform().rect();
    int wrapWidth = wrap_ ? std::max(1, static_cast<int>(std::floor(r.width))) : 0;
    Key key{shownText(),      fontFile().string(),  fontSize_,    wrapWidth,
            ttfStyle(style_), ttfAlign(alignment_), outlineWidth_};
    if (translated_) key.size = fittedSize(key, r);
    return key;
}

int Label::fittedSize(const Key& full, const ScreenRect& r) {
    // A translation may be longer than the text the rectangle was made for: the size steps down
    // (to 55 % at most) until the text fits the rectangle's width, and a wrapped text of several
    // lines its height too. Measured once per text, size and rectangle.
    FitKey fit{full.text,
               full.file,
               full.size,
               full.wrapWidth,
               full.style,
               static_cast<int>(r.width),
               static_cast<int>(r.height)};
    if (*fitFor_ == fit && *fitted_ > 0) return *fitted_;
    *fitFor_ = fit;
    const int drawn = *renders_;  // measuring is no drawing
    int size = full.size;
    const int smallest = std::max(1, full.size * 55 / 100);
    for (; size > smallest; size -= std::max(1, size / 16)) {
        Key k = full;
        k.size = size;
        std::shared_ptr<Texture> t = full.text.empty() ? nullptr : render(k, 0);
        if (!t) break;
        TTF_Font* font = openFont(full.style, size);
        const int line = font ? TTF_FontLineSkip(font) : 0;
        const bool wide = t->width() > static_cast<int>(std::ceil(r.width)) + 1;
        const bool tall =
            t->height() > line * 3 / 2 && t->height() > static_cast<int>(std::ceil(r.height)) + 1;
        if (!wide && !tall) break;
    }
    *renders_ = drawn;
    *fitted_ = size;
    return size;
}

std::filesystem::path Label::fontFile() const {
    return font_ ? font_->file : Font::defaultFile();
}

TTF_Font* Label::openFont(int style, int size) {
    TTF_Font* font = engine().require<UiSystem>().fonts().get(fontFile(), size > 0 ? size : fontSize_);
    if (font && TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);
    return font;
}

std::shared_ptr<Texture> Label::render(const Key& key, int outline) {
    TTF_Font* font = openFont(key.style, key.size);
    if (!font) return nullptr;
    if (!TextLayout::Covers(font, key.text)) {
        // Characters the font lacks (and emoji, in colour) come from the system's fonts, laid out here.
        SurfacePtr s = TextLayout::Render(engine().require<UiSystem>().fonts(), font, key.size, key.style,
                                          outline, key.text, key.wrapWidth, key.align);
        ++*renders_;
        if (!s) {
            engine().log().error("Cannot draw the text of '" + gameObject().name() + "'");
            return nullptr;
        }
        return std::make_shared<Texture>(std::move(s), "Label " + gameObject().name());
    }
    TTF_SetFontWrappedAlign(font, key.align);
    // The fonts are shared by size: the outline is set for this picture only.
    TTF_SetFontOutline(font, outline);
    // Rendered white; the colour tints it when drawn, so a colour change costs nothing.
    // An outlined line is wider by the outline on each side: it must break where the text does.
    const int wrapWidth = key.wrapWidth > 0 ? key.wrapWidth + 2 * outline : 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapWidth));
    TTF_SetFontOutline(font, 0);
    ++*renders_;
    if (!s) {
        engine().log().error("Cannot draw the text of '" + gameObject().name() + "': " + TTF_GetError());
        return nullptr;
    }
    return std::make_shared<Texture>(SurfacePtr(s), "Label " + gameObject().name());
}

std::shared_ptr<Texture> Label::renderedTexture() {
    Key key = currentKey();
    if (*cached_ && *cacheKey_ == key) return *cache_;
    *cacheKey_ = key;
    *cached_ = true;
    cache_->reset();
    outlineCache_->reset();
    if (key.text.empty()) return nullptr;
    *cache_ = render(key, 0);
    if (*cache_ && key.outline > 0) *outlineCache_ = render(key, key.outline);
    return *cache_;
}

std::shared_ptr<Texture> Label::outlineTexture() {
    renderedTexture();
    return *outlineCache_;
}

Vec2 Label::preferredSize() {
    const std::string shown = shownText();
    if (shown.empty()) return {0, 0};
    TTF_Font* font = openFont(ttfStyle(style_));
    if (!font) return {0, 0};
    if (!TextLayout::Covers(font, shown)) {
        SurfacePtr s = TextLayout::Render(engine().require<UiSystem>().fonts(), font, fontSize_,
                                          ttfStyle(style_), 0, shown, 0, TTF_WRAPPED_ALIGN_LEFT);
        return s ? Vec2{static_cast<float>(s->w), static_cast<float>(s->h)} : Vec2{0, 0};
    }
    int width = 0, lines = 0;
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        std::string line = shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) width = std::max(width, w);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {static_cast<float>(width), static_cast<float>(lines * TTF_FontLineSkip(font))};
}

void Label::draw(UiDrawContext& ctx) {
    Color c = drawColor();
    if (c.a <= 0) return;
    std::shared_ptr<Texture> tex = renderedTexture();
    if (!tex) return;
    ScreenRect r = rectTransform().rect();
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Place the text block by the alignment.
    float x = r.x + (r.width - tw) * horizontalAlignment(alignment_);
    float top = r.y + r.height - (r.height - th) * verticalAlignmentFromTop(alignment_);
    float y = top - th;
    const Mat4 m = transform().localToWorld();
    auto at = [&](float px, float py) { return m.transformPoint({px, py, 0}).xy(); };
    auto quad = [&](const Texture* t, float qx, float qy, float qw, float qh, Color tint) {
        Vec2 bl = at(qx, qy), tr = at(qx + qw, qy + qh);
        if (std::fabs(tr.x - bl.x - qw) < 0.01f && std::fabs(tr.y - bl.y - qh) < 0.01f) {
            // Unrotated and unscaled: whole pixels keep the glyphs sharp.
            bl = {std::round(bl.x), std::round(bl.y)};
            tr = bl + Vec2{qw, qh};
            ctx.render.drawQuad(t, {bl, Vec2{bl.x, tr.y}, tr, Vec2{tr.x, bl.y}}, tint);
            return;
        }
        ctx.render.drawQuad(t, {bl, at(qx, qy + qh), tr, at(qx + qw, qy)}, tint);
    };
    if (const std::shared_ptr<Texture>& outline = *outlineCache_; outline && outlineColor_.a > 0) {
        // The outlined lines are wider by the width on each side and placed by the same alignment
        // in their picture: shift the picture so that each outlined glyph rings its glyph.
        float ow = static_cast<float>(outline->width()), oh = static_cast<float>(outline->height());
        float w = static_cast<float>(outlineWidth_), a = horizontalAlignment(alignment_);
        Color tint = outlineColor_;
        tint.a *= c.a;
        quad(outline.get(), x + a * (tw - ow + 2 * w) - w, y - (oh - th) / 2, ow, oh, tint);
    }
    quad(tex.get(), x, y, tw, th, c);
}

}  // namespace engine
