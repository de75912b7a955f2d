#pragma once
// Label: text drawn with SDL2_ttf inside its rectangle: font (DejaVu Sans unless set), pixel size,
// colour, alignment in the rectangle, wrapping at the rectangle's width (or only at line breaks),
// and an optional outline of its own colour drawn around the glyphs (titles and prices on bright
// pictures). The rendered picture is kept until the text, font, size, style, alignment, wrap width
// or outline width change; a colour change only tints it. Text taller than the rectangle runs past its edge.
// Main thread only.

#include <SDL_ttf.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Label : public ComponentOf<Label, Graphic> {
  public:
    enum class Style { Normal, Bold, Italic, BoldItalic };

    /// The label's own text (for a translated label, the English one).
    const std::string& text() const { return text_; }
    void setText(std::string_view text) { text_ = std::string(text); }
    /// Show the engine's TextCatalogue translation of the text, in the player's language.
    bool translated() const { return translated_; }
    void setTranslated(bool on) { translated_ = on; }
    /// The text as drawn: the translation for a translated label, else the text.
    const std::string& shownText();
    /// Null means the default font.
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    int fontSize() const { return fontSize_; }
    /// Pixels; at least 1.
    void setFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    Style fontStyle() const { return style_; }
    void setFontStyle(Style s) { style_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    /// Wrap at the rectangle's width (true) or only at line breaks.
    bool wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    /// An outline `width` pixels wide around the glyphs, in `color` (0 switches it off). The
    /// label's own alpha fades the outline with the text.
    void setOutline(Color color, int width) {
        outlineColor_ = color;
        outlineWidth_ = width < 0 ? 0 : width;
    }
    Color outlineColor() const { return outlineColor_; }
    int outlineWidth() const { return outlineWidth_; }

    /// The picture of the text as it would be drawn now (null for empty text or a missing font).
    std::shared_ptr<Texture> renderedTexture();
    /// The picture of the outline (null without one).
    std::shared_ptr<Texture> outlineTexture();
    /// How many times the text was rendered (lets tests see the cache work).
    int renderCount() const { return *renders_; }

    /// The unwrapped text's size.
    Vec2 preferredSize() override;
    void draw(UiDrawContext& ctx) override;

  private:
    struct Key {
        std::string text, file;
        int size = 0, wrapWidth = 0, style = 0, align = 0, outline = 0;
        bool operator==(const Key&) const = default;
    };
    Key currentKey();
    struct FitKey {
        std::string text, file;
        int size = 0, wrapWidth = 0, style = 0, width = 0, height = 0;
        bool operator==(const FitKey&) const = default;
    };
    /// The pixel size at which a translated text fits its rectangle.
    int fittedSize(const Key& full, const ScreenRect& r);
    std::filesystem::path fontFile() const;
    /// The label's font at `size` pixels (0: its own size).
    TTF_Font* openFont(int style, int size = 0);
    /// Renders the text in white with the font's outline set to `outline` pixels.
    std::shared_ptr<Texture> render(const Key& key, int outline);

    std::string text_;
    bool translated_ = false;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    Style style_ = Style::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    Color outlineColor_ = Color::black();
    int outlineWidth_ = 0;
    Transient<std::shared_ptr<Texture>> cache_;
    Transient<std::shared_ptr<Texture>> outlineCache_;
    Transient<Key> cacheKey_;
    Transient<bool> cached_;
    Transient<int> renders_;
    // The translation shown, for the text and the catalogue's generation it was made for.
    Transient<std::string> shown_;
    Transient<std::string> shownFor_;
    Transient<int> shownGeneration_;
    Transient<bool> shownValid_;
    Transient<FitKey> fitFor_;
    Transient<int> fitted_;
};

}  // namespace engine
