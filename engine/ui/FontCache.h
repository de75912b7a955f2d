#pragma once
// FontCache: the SDL2_ttf library and the fonts opened from it, one per file and size, kept for the
// life of the UI module. Main thread only.

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Log;

class FontCache {
  public:
    explicit FontCache(Log& log);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font of that file at that pixel size, or null (logged once) when it cannot be opened.
    TTF_Font* get(const std::filesystem::path& file, int size);

  private:
    struct Closer {
        void operator()(TTF_Font* f) const {
            if (f) TTF_CloseFont(f);
        }
    };
    Log& log_;
    bool ready_ = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, Closer>> fonts_;
};

}  // namespace engine
