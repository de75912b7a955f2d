#pragma once
// TextLayout: draws a label's text when its font lacks some of the characters. Each character goes
// to the label's font when it has it, else to a system face that has it (FontFallback), at the same
// pixel size and style; emoji go to a colour emoji face even where the label's font has a plain
// outline of them, and that face, whose glyphs come in one large size, is scaled to the line.
// Lines break at line feeds and, within a wrap width, between words, and between any two
// characters of Chinese and Japanese text. The picture is white, as SDL2_ttf's own, laid out the
// same way (lines aligned in the picture's width, an outlined picture wider by the outline on each
// side with the lines broken where the plain one breaks them). Main thread only.

#include <SDL_ttf.h>

#include <string_view>

#include "engine/render/Texture.h"

namespace engine {

class FontCache;

class TextLayout {
  public:
    TextLayout() = delete;

    /// True when `font` has every character of `text` (line feeds and other controls aside).
    static bool Covers(TTF_Font* font, std::string_view text);

    /// The text in white. `wrapWidth` 0 breaks only at line feeds; `align` is a TTF_WRAPPED_ALIGN_*
    /// value; `outline` > 0 draws the outline picture. Null when nothing could be drawn.
    static SurfacePtr Render(FontCache& fonts, TTF_Font* font, int size, int style, int outline,
                             std::string_view text, int wrapWidth, int align);
};

}  // namespace engine
