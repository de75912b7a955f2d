// libFuzzer target: arbitrary bytes as a downloaded asset bundle, as its manifest, and as the
// entries of an archive made here (NUL-separated: the manifest's text, then name and contents
// pairs), which reaches the bundle's own checks past the archive's checksums. Opening must never
// crash, hang or inflate past the limits; a bundle that opens must answer every question about it,
// and a manifest that reads must write back to one that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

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

void checkBundle(const std::string& bytes) {
    std::string why;
    auto bundle = engine::AssetBundle::openBytes(bytes, fuzzLimits(), &why);
    if (!bundle) {
        if (why.empty()) __builtin_trap();
        return;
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
}

/// An archive of the NUL-separated parts: "manifest.json" holds the first, then name and contents
/// pairs (at most 16 entries, names as they come, hostile ones included).
std::string archiveOfParts(std::string_view bytes) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 33) {
        const size_t end = bytes.find('\0', start);
        parts.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    engine::ZipWriter zip;
    zip.add("manifest.json", parts[0], engine::ZipWriter::Method::Store);
    for (size_t i = 1; i + 1 < parts.size(); i += 2)
        zip.add(parts[i], parts[i + 1], engine::ZipWriter::Method::Store);
    return zip.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkManifest(bytes);
    if (bytes.rfind("PK", 0) == 0)
        checkBundle(bytes);
    else if (std::string archive = archiveOfParts(bytes); !archive.empty())
        checkBundle(archive);
    return 0;
}
