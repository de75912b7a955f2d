#include "engine/ui/Font.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<Font> Font::load(Engine& engine, std::string_view resourcePath) {
    std::filesystem::path file = engine.resourceFile(resourcePath, Engine::ResourceKind::Font);
    if (file.empty() || file.extension() != ".ttf") {
        engine.log().error("Font not found: " + std::string(resourcePath));
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->name = file.stem().string();
    f->file = file;
    return f;
}

std::filesystem::path Font::defaultFile() {
    return kDefaultFontFile;
}

std::shared_ptr<Font> Font::defaultFont() {
    return std::make_shared<Font>(Font{"DejaVuSans", kDefaultFontFile});
}

}  // namespace engine
