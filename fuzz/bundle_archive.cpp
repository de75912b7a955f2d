// libFuzzer target: arbitrary bytes as a downloaded asset bundle, and the same bytes as its
// manifest. Opening must never crash, hang or inflate past the limits; a bundle that opens must
// answer every question about it, and a manifest that reads must write back to one that reads the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/JsonSafe.h"

namespace {

// Small limits, so that a bomb is found within one run's memory.
engine::ArchiveLimits fuzzLimits() {
    engine::ArchiveLimits l;
    l.maxEntries = 64;
    l.maxEntryBytes = 1 << 20;
    l.maxTotalBytes = 4 << 20;
    l.maxImage = {256, 256};
    return l;
}

void checkManifest(std::string_view text) {
    std::string why;
    auto manifest = engine::BundleManifest::parse(text, &why);
    if (!manifest) {
        if (why.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    auto again = engine::BundleManifest::parse(engine::JsonSafe::Dump(manifest->toJson()), &why);
    if (!again || again->toJson() != manifest->toJson()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkManifest(bytes);

    std::string why;
    auto bundle = engine::AssetBundle::openBytes(bytes, fuzzLimits(), &why);
    if (!bundle) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    (void)bundle->describe();
    for (const auto& name : bundle->assetNames()) {
        if (bundle->assetSize(name) > fuzzLimits().maxEntryBytes) __builtin_trap();
        (void)bundle->texture(name);
    }
    for (const auto& path : bundle->scenePaths()) {
        const engine::SceneDescription* scene = bundle->scene(path);
        if (!scene || scene->objectCount() > engine::SceneDescription::kMaxObjects) __builtin_trap();
        for (const auto& used : scene->assetsUsed())
            if (!bundle->texture(used)) __builtin_trap();  // checked when it opened
    }
    return 0;
}
