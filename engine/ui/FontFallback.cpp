/*
 * Asks fontconfig for one sorted list of faces and answers each lookup by walking it until a
 * character set holds the character. The list is built on the first lookup that needs it, and both
 * lookups share it while keeping separate answer maps. setLanguage drops the list and both maps
 * together, because the order depends on the language.
 */
#include "engine/ui/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <vector>

namespace engine {

/// The candidate faces in fontconfig's order, each with its character set.
struct FontFallback::Sorted {
    struct Candidate {
        Face face;
        FcCharSet* chars = nullptr;  // owned by `set`
        bool colour = false;
    };
    FcFontSet* set = nullptr;
    std::vector<Candidate> candidates;
    ~Sorted() {
        if (set) FcFontSetDestroy(set);
    }
};

FontFallback::FontFallback() = default;
FontFallback::~FontFallback() = default;

void FontFallback::setLanguage(std::string tag) {
    if (tag == language_) return;
    language_ = std::move(tag);
    sorted_.reset();
    faces_.clear();
    colourFaces_.clear();
}

const FontFallback::Sorted& FontFallback::sorted() {
    if (sorted_) return *sorted_;
    // Stored before anything can fail, so a failed query leaves an empty list that is kept:
    // lookups then find nothing until the language changes.
    sorted_ = std::make_unique<Sorted>();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return *sorted_;
    // The language must be in the pattern before the substitutions, which FcFontSort relies on to
    // rank the faces.
    if (!language_.empty())
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language_.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // No trimming: faces whose characters earlier ones already cover stay in the list, where
    // colourFaceFor may still need them.
    sorted_->set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted_->set) return *sorted_;
    for (int i = 0; i < sorted_->set->nfont; ++i) {
        FcPattern* font = sorted_->set->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* chars = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // SDL2_ttf reads TrueType and OpenType outlines and colour bitmaps; Type 1 and bitmap-only
        // X fonts are of no use here.
        std::filesystem::path path(reinterpret_cast<const char*>(file));
        const std::string ext = path.extension().string();
        if (ext != ".ttf" && ext != ".otf" && ext != ".ttc" && ext != ".otc") continue;
        FcBool colour = FcFalse;
        FcPatternGetBool(font, FC_COLOR, 0, &colour);
        sorted_->candidates.push_back({{path, index}, chars, colour == FcTrue});
    }
    return *sorted_;
}

std::optional<FontFallback::Face> FontFallback::faceFor(char32_t ch) {
    if (auto it = faces_.find(ch); it != faces_.end()) return it->second;
    std::optional<Face> found;
    for (const auto& c : sorted().candidates)
        if (FcCharSetHasChar(c.chars, static_cast<FcChar32>(ch))) {
            found = c.face;
            break;
        }
    // A miss is stored too, as an empty optional, so a character that no face has is not searched
    // for again.
    faces_.emplace(ch, found);
    return found;
}

std::optional<FontFallback::Face> FontFallback::colourFaceFor(char32_t ch) {
    if (auto it = colourFaces_.find(ch); it != colourFaces_.end()) return it->second;
    std::optional<Face> found;
    // Plain faces that hold the character are passed over, even when they rank first.
    for (const auto& c : sorted().candidates)
        if (c.colour && FcCharSetHasChar(c.chars, static_cast<FcChar32>(ch))) {
            found = c.face;
            break;
        }
    colourFaces_.emplace(ch, found);
    return found;
}

}  // namespace engine
