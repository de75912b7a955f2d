/*
 * Draws UTF-8 text, wrapped and aligned, into one ARGB picture, taking characters that the label's
 * font lacks from other faces. Render() runs the stages in order: assign() decodes the text and
 * picks a font per character, lines() cuts the characters into index ranges, width() measures
 * them, and runs() groups neighbours of one font for drawing. blitMax() then merges the run
 * pictures on a common baseline. Fonts carry state between calls, so the outline is kept at 0 for
 * measuring and set just while a run is drawn.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/FontCache.h"

namespace engine {

namespace {

/// The characters of UTF-8 text; a malformed byte reads as U+FFFD.
std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes that the lead byte announces; -1 marks a byte that
        // cannot begin a character.
        int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // The last continuation byte, at i + n, must lie inside the text. A two-byte lead at the
        // very end (i = 0, size 1, n = 1) fails with 1 >= 1; the extra 1 for n = 0 keeps a final
        // ASCII byte from failing.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, and the loop appends six more per continuation byte:
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte, not the whole announced length, so a good character after a broken
            // lead survives: C3 41 reads as U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

// The reverse of decode(), needed because SDL_ttf is handed each run as UTF-8 again.
void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Characters that shape the one before them (joiners, variation selectors, skin tones, combining
/// marks): drawn with that one's font.
bool joinsPrevious(char32_t c) {
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0x0300 && c <= 0x036F) || (c >= 0xE0020 && c <= 0xE007F);
}

/// Pictographs that a colour emoji face draws better than a text font's outline.
bool isEmoji(char32_t c) {
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x1F000 && c <= 0x1F2FF) || (c >= 0x2600 && c <= 0x27BF);
}

/// Chinese and Japanese text may break between any two characters.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

/// Punctuation that must not begin a line.
bool closes(char32_t c) {
    return c == 0x3001 || c == 0x3002 || c == 0xFF01 || c == 0xFF0C || c == 0xFF1F || c == 0x30FC ||
           c == 0x300D || c == 0xFF09 || c == '!' || c == '?' || c == '.' || c == ',';
}

// Both vectors have the same length once assign() is done; the [from, to) ranges used by the other
// methods index into both.
struct Glyphs {
    std::vector<char32_t> chars;
    std::vector<TTF_Font*> fonts;  // per character
};

struct Run {
    TTF_Font* font;
    std::string text;
};

/// Keeps each pixel's stronger cover: the runs of a line touch (and outlines overlap) without a
/// seam, and white text stays white at its edges.
void blitMax(SDL_Surface* src, SDL_Surface* dst, int x0, int y0) {
    // Brings the source to the canvas's format, so that the alpha sits in the top eight bits of
    // both pixels compared below.
    SurfacePtr conv(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) return;
    SDL_LockSurface(conv.get());
    SDL_LockSurface(dst);
    for (int y = 0; y < conv->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < conv->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            // Replaces the pixel whole instead of blending: cover 200 over 120 leaves 200, and on
            // a tie the earlier pixel stays.
            if ((s[x] >> 24) > (d[dx] >> 24)) d[dx] = s[x];
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(conv.get());
}

class Layout {
  public:
    Layout(FontCache& fonts, TTF_Font* primary, int size, int style)
        : fonts_(fonts), primary_(primary), size_(size), style_(style) {}

    Glyphs assign(std::string_view text) {
        Glyphs g;
        g.chars = decode(text);
        for (size_t i = 0; i < g.chars.size(); ++i) {
            char32_t c = g.chars[i];
            TTF_Font* f = primary_;
            std::optional<FontFallback::Face> colour;
            // Tested first, so that a base character and its modifiers share a font and land in
            // one run, where they can be shaped together.
            if (i > 0 && joinsPrevious(c)) {
                // Entry i - 1 exists because each pass of the loop pushes exactly one font.
                f = g.fonts[i - 1];
            } else if (isEmoji(c) && (colour = fonts_.fallback().colourFaceFor(c))) {
                // When no colour face is known for the character, the condition above fails and
                // the next branch looks for an ordinary fallback; when the face is known but
                // cannot be opened, the label's font stays.
                if (TTF_Font* other = fonts_.get(colour->file, colour->index, size_)) f = other;
            } else if (c >= 0x20 && !TTF_GlyphIsProvided32(primary_, c)) {
                // Control characters such as line feeds never get here and keep the label's font,
                // as does a character for which no face is found.
                if (auto face = fonts_.fallback().faceFor(c))
                    if (TTF_Font* other = fonts_.get(face->file, face->index, size_)) {
                        if (TTF_GetFontStyle(other) != style_) TTF_SetFontStyle(other, style_);
                        f = other;
                    }
            }
            g.fonts.push_back(f);
        }
        return g;
    }

    /// How much a font's glyphs are scaled: a face much taller than the label's (a colour emoji
    /// face of one fixed size) is brought down to the label's height.
    double scale(TTF_Font* f) const {
        const int own = TTF_FontHeight(primary_), h = TTF_FontHeight(f);
        // With a label height of 40 the limit is 50: a face 48 high stays at 1.0, one 100 high
        // gets 0.4. The exact 1.0 matters, since drawRun() and Render() compare with it to tell
        // unscaled faces.
        return h > own * 5 / 4 && h > 0 ? static_cast<double>(own) / h : 1.0;
    }

    std::vector<Run> runs(const Glyphs& g, size_t from, size_t to) const {
        std::vector<Run> out;
        for (size_t i = from; i < to; ++i) {
            if (out.empty() || out.back().font != g.fonts[i]) out.push_back({g.fonts[i], {}});
            encode(g.chars[i], out.back().text);
        }
        return out;
    }

    int runWidth(const Run& r) const {
        int w = 0, h = 0;
        // Empty text and a failed measurement count as no width, so one bad run does not stop the
        // layout.
        if (r.text.empty() || TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h) != 0) return 0;
        return static_cast<int>(std::lround(w * scale(r.font)));
    }

    // Measures by run, not by character, with the same rounding that Render() uses to advance x,
    // so the drawn runs add up to this width.
    int width(const Glyphs& g, size_t from, size_t to) const {
        int w = 0;
        for (const Run& r : runs(g, from, to)) w += runWidth(r);
        return w;
    }

    /// Lines as [from, to) ranges of characters, without their line feeds and closing spaces.
    std::vector<std::pair<size_t, size_t>> lines(const Glyphs& g, int wrapWidth) const {
        std::vector<std::pair<size_t, size_t>> out;
        size_t start = 0;
        auto trimmed = [&](size_t a, size_t b) {
            while (b > a && g.chars[b - 1] == ' ') --b;
            return std::make_pair(a, b);
        };
        const size_t n = g.chars.size();
        // The <= gives empty text one empty line and a closing line feed an empty last line: for
        // "a\n" the second pass starts at 2 = n.
        while (start <= n) {
            size_t end = start;
            while (end < n && g.chars[end] != '\n') ++end;
            if (wrapWidth <= 0) {
                out.push_back(trimmed(start, end));
            } else {
                size_t lineStart = start;
                while (true) {
                    // The furthest break within the width; at least one unit per line.
                    size_t best = 0, i = lineStart;
                    while (i < end) {
                        // Steps over a whole cluster, so a break cannot part a character from the
                        // marks that shape it.
                        size_t next = i + 1;
                        while (next < end && joinsPrevious(g.chars[next])) ++next;
                        // The test for the end comes first, which keeps g.chars[next] from being
                        // read past the last character.
                        const bool canBreak =
                            next == end || g.chars[next - 1] == ' ' ||
                            ((breaksAnywhere(g.chars[next - 1]) || breaksAnywhere(g.chars[next])) &&
                             !closes(g.chars[next]));
                        if (canBreak) {
                            // Over the width with an earlier break at hand: that one is used. At
                            // 10 pixels a character and a limit of 55, "aa bb cc" fits up to 6 (50
                            // without the space) and not up to 8 (80), so the line is "aa bb".
                            if (width(g, lineStart, trimmed(lineStart, next).second) > wrapWidth && best)
                                break;
                            best = next;
                            // Still too wide means this is the first break of the line, so the
                            // unit is taken overlong; otherwise the outer loop would make no
                            // progress.
                            if (width(g, lineStart, trimmed(lineStart, next).second) > wrapWidth) break;
                        }
                        i = next;
                    }
                    // Reached for an empty paragraph, which still yields its empty line; 0 can
                    // mean "none" because a real break is at least 1.
                    if (best == 0) best = end;
                    out.push_back(trimmed(lineStart, best));
                    lineStart = best;
                    while (lineStart < end && g.chars[lineStart] == ' ') ++lineStart;
                    if (lineStart >= end) break;
                }
            }
            if (end >= n) break;
            start = end + 1;
        }
        return out;
    }

  private:
    FontCache& fonts_;
    TTF_Font* primary_;
    int size_, style_;
};

/// A run drawn in white, scaled when its face is, with the outline set for this picture only.
SurfacePtr drawRun(const Run& r, double scale, int outline) {
    TTF_SetFontOutline(r.font, outline > 0 && scale == 1.0 ? outline : 0);
    SurfacePtr s(TTF_RenderUTF8_Blended(r.font, r.text.c_str(), SDL_Color{255, 255, 255, 255}));
    // Runs are measured again after drawing, so an outline left on would upset the advance of x.
    TTF_SetFontOutline(r.font, 0);
    if (!s || scale == 1.0) return s;
    // SDL_SoftStretchLinear needs two 32-bit surfaces of the same format.
    SurfacePtr conv(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) return nullptr;
    const int w = std::max(1, static_cast<int>(std::lround(conv->w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(conv->h * scale)));
    SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!small || SDL_SoftStretchLinear(conv.get(), nullptr, small.get(), nullptr) != 0) return nullptr;
    return small;
}

}  // namespace

// True when the font alone can draw the text. An emoji counts as not covered even if the font has
// a glyph for it, control characters are ignored, and empty text is covered.
bool TextLayout::Covers(TTF_Font* font, std::string_view text) {
    for (char32_t c : decode(text))
        if ((c >= 0x20 && !TTF_GlyphIsProvided32(font, c)) || isEmoji(c)) return false;
    return true;
}

SurfacePtr TextLayout::Render(FontCache& fonts, TTF_Font* font, int size, int style, int outline,
                              std::string_view text, int wrapWidth, int align) {
    if (!font) return nullptr;
    // Clears an outline left on the font before anything is measured.
    TTF_SetFontOutline(font, 0);
    Layout layout(fonts, font, size, style);
    const Glyphs g = layout.assign(text);
    const auto lines = layout.lines(g, wrapWidth);

    // One baseline for every line: the tallest ascent and descent of the faces in the text.
    int ascent = TTF_FontAscent(font), descent = -TTF_FontDescent(font);
    for (TTF_Font* f : g.fonts) {
        const double s = layout.scale(f);
        ascent = std::max(ascent, static_cast<int>(std::lround(TTF_FontAscent(f) * s)));
        descent = std::max(descent, static_cast<int>(std::lround(-TTF_FontDescent(f) * s)));
    }
    // Fallback faces may be taller than the label's own line skip: with a skip of 30, an ascent of
    // 28 and a descent of 10, lines are 38 apart and do not overlap.
    const int lineHeight = std::max(TTF_FontLineSkip(font), ascent + descent);
    std::vector<int> widths;
    int widest = 0;
    for (const auto& [a, b] : lines) {
        widths.push_back(layout.width(g, a, b));
        widest = std::max(widest, widths.back());
    }
    const int pad = std::max(outline, 0);
    // Empty text still needs a surface at least one pixel wide.
    const int w = std::max(1, widest) + 2 * pad;
    const int h = static_cast<int>(lines.size()) * lineHeight + 2 * pad;
    SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!canvas) return nullptr;
    // Starts fully transparent, since blitMax() draws a pixel only where its alpha beats the one
    // already there.
    SDL_FillRect(canvas.get(), nullptr, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        // Alignment is within the widest line, not the wrap width: with a widest line of 200, one
        // of 140 has 60 free and starts at 30 when centred, at 60 when right-aligned.
        const int free = widest - widths[li];
        int x = pad + (align == TTF_WRAPPED_ALIGN_CENTER  ? free / 2
                       : align == TTF_WRAPPED_ALIGN_RIGHT ? free
                                                          : 0);
        const int baseline = pad + static_cast<int>(li) * lineHeight + ascent;
        for (const Run& r : layout.runs(g, lines[li].first, lines[li].second)) {
            const double s = layout.scale(r.font);
            if (SurfacePtr pic = drawRun(r, s, outline)) {
                // An outlined run's picture is larger by the outline on each side.
                const int grow = s == 1.0 ? pad : 0;
                const int top = baseline - static_cast<int>(std::lround(TTF_FontAscent(r.font) * s)) - grow;
                blitMax(pic.get(), canvas.get(), x - grow, top);
            }
            // Advances even when the run could not be drawn, so the runs after it keep their
            // places.
            x += layout.runWidth(r);
        }
    }
    return canvas;
}

}  // namespace engine
