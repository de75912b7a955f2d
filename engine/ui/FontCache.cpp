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

TTF_Font* FontCache::get(const std::filesystem::path& file, int index, int size) {
    if (!ready_ || size <= 0 || index < 0) return nullptr;
    auto key = std::make_tuple(file.string(), index, size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        TTF_Font* f = TTF_OpenFontIndex(std::get<0>(key).c_str(), size, index);
        if (!f) log_.error("Cannot open the font " + std::get<0>(key) + ": " + TTF_GetError());
        it = fonts_.emplace(key, std::unique_ptr<TTF_Font, Closer>(f)).first;
    }
    return it->second.get();
}

}  // namespace engine
