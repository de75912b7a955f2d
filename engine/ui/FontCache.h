#pragma once
// FontCache: the SDL2_ttf library and the fonts opened from it, one per file, face and size, kept for
// the life of the UI module, and the system fonts that stand in for missing characters. Main thread only.

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/ui/FontFallback.h"

namespace engine {

class Log;

class FontCache {
  public:
    explicit FontCache(Log& log);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font of that file at that pixel size, or null (logged once) when it cannot be opened.
    TTF_Font* get(const std::filesystem::path& file, int size) { return get(file, 0, size); }
    /// The same for face `index` of a font collection.
    TTF_Font* get(const std::filesystem::path& file, int index, int size);
    /// The system fonts that draw what a label's font lacks.
    FontFallback& fallback() { return fallback_; }

  private:
    struct Closer {
        void operator()(TTF_Font* f) const {
            if (f) TTF_CloseFont(f);
        }
    };
    Log& log_;
    bool ready_ = false;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<TTF_Font, Closer>> fonts_;
    FontFallback fallback_;
};

}  // namespace engine
