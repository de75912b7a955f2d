#include "engine/ui/FontCache.h"

#include "engine/core/Log.h"

namespace engine {

FontCache::FontCache(Log& log) : log_(log) {
    // TTF_Init counts its callers, so several caches (several engines) may live at once.
    ready_ = TTF_Init() == 0;
    if (!ready_) log_.error(std::string("Cannot start SDL2_ttf: ") + TTF_GetError());
}

FontCache::~FontCache() {
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::get(const std::filesystem::path& file, int size) {
    if (!ready_ || size <= 0) return nullptr;
    auto key = std::make_pair(file.string(), size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        TTF_Font* f = TTF_OpenFont(key.first.c_str(), size);
        if (!f) log_.error("Cannot open the font " + key.first + ": " + TTF_GetError());
        it = fonts_.emplace(key, std::unique_ptr<TTF_Font, Closer>(f)).first;
    }
    return it->second.get();
}

}  // namespace engine
