// libFuzzer target: arbitrary bytes as a scene description from a scene bundle. Reading must never
// crash or hang; a description that reads is built into a real scene on a headless engine and run
// for a frame, which must not crash either.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bundle/DataScene.h"
#include "engine/bundle/SceneDescription.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "support/FuzzSupport.h"

namespace {

/// One headless engine for the whole run, with a scene whose builder builds the description in
/// hand.
struct Harness {
    std::filesystem::path data;
    std::unique_ptr<engine::Engine> engine;
    const engine::SceneDescription* current = nullptr;
    std::shared_ptr<engine::Texture> picture = engine::Texture::solid(8, 8, engine::Color::red());

    Harness() {
        data = std::filesystem::temp_directory_path() / "tessaro-fuzz-data-scene";
        engine = fuzzing::quietEngine(data);
        engine->scenes().add("FuzzScene", -1, [this](engine::Engine& e) {
            // Every bundle asset name finds the same small picture, so that pictures are drawn.
            engine::buildDataScene(e, *current, [this](std::string_view) { return picture; });
        });
        engine->scenes().add("Empty", -1, [](engine::Engine&) {});
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto scene = engine::SceneDescription::parse(text, &why);
    if (!scene) {
        if (why.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (scene->objectCount() > engine::SceneDescription::kMaxObjects) __builtin_trap();
    Harness& h = harness();
    h.current = &*scene;
    if (!h.engine->loadSceneNow("FuzzScene")) __builtin_trap();
    h.engine->frame();
    h.engine->loadSceneNow("Empty");  // nothing of this input outlives it
    h.current = nullptr;
    return 0;
}
