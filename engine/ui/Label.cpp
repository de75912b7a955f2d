#include "engine/ui/Label.h"

#include <cmath>

#include "engine/ui/FontCache.h"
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

Label::Key Label::currentKey() {
    int wrapWidth = wrap_ ? std::max(1, static_cast<int>(std::floor(rectTransform().rect().width))) : 0;
    return {text_, fontFile().string(), fontSize_, wrapWidth, ttfStyle(style_), ttfAlign(alignment_)};
}

std::filesystem::path Label::fontFile() const {
    return font_ ? font_->file : Font::defaultFile();
}

TTF_Font* Label::openFont(int style) {
    TTF_Font* font = engine().require<UiSystem>().fonts().get(fontFile(), fontSize_);
    if (font && TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);
    return font;
}

std::shared_ptr<Texture> Label::renderedTexture() {
    Key key = currentKey();
    if (*cached_ && *cacheKey_ == key) return *cache_;
    *cacheKey_ = key;
    *cached_ = true;
    cache_->reset();
    if (text_.empty()) return nullptr;
    TTF_Font* font = openFont(key.style);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, key.align);
    // Rendered white; the colour tints it when drawn, so a colour change costs nothing.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(key.wrapWidth));
    ++*renders_;
    if (!s) {
        engine().log().error("Cannot draw the text of '" + gameObject().name() + "': " + TTF_GetError());
        return nullptr;
    }
    *cache_ = std::make_shared<Texture>(SurfacePtr(s), "Label " + gameObject().name());
    return *cache_;
}

Vec2 Label::preferredSize() {
    if (text_.empty()) return {0, 0};
    TTF_Font* font = openFont(ttfStyle(style_));
    if (!font) return {0, 0};
    int width = 0, lines = 0;
    size_t start = 0;
    while (start <= text_.size()) {
        size_t end = text_.find('\n', start);
        std::string line = text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
    Vec2 bl = at(x, y), tr = at(x + tw, y + th);
    if (std::fabs(tr.x - bl.x - tw) < 0.01f && std::fabs(tr.y - bl.y - th) < 0.01f) {
        // Unrotated and unscaled: whole pixels keep the glyphs sharp.
        bl = {std::round(bl.x), std::round(bl.y)};
        tr = bl + Vec2{tw, th};
        ctx.render.drawQuad(tex.get(), {bl, Vec2{bl.x, tr.y}, tr, Vec2{tr.x, bl.y}}, c);
        return;
    }
    ctx.render.drawQuad(tex.get(), {bl, at(x, y + th), tr, at(x + tw, y)}, c);
}

}  // namespace engine
