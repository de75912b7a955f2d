#pragma once
// BundleManifest: the table of contents of an asset bundle, the archive's "manifest.json":
//
//   {"name": "demo-assets", "kind": "assets" | "scenes",
//    "assets": [{"name": "Logo", "type": "texture" | "text" | "audio" | "bytes", "path": "img/logo.png"}],
//    "scenes": ["scenes/demo.json"]}
//
// These keys are the format's contract. "assets" and "scenes" may be left out when empty; other
// keys are ignored. A scene bundle lists at least one scene, an assets bundle none.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BundleKind { Assets, Scenes };
enum class BundleAssetType { Texture, Text, Audio, Bytes };

/// "assets", "scenes"; "texture", "text", "audio", "bytes".
const char* bundleKindName(BundleKind kind);
const char* bundleAssetTypeName(BundleAssetType type);

struct BundleManifestAsset {
    std::string name;
    BundleAssetType type = BundleAssetType::Bytes;
    std::string path;  // inside the archive
};

struct BundleManifest {
    static constexpr const char* kFileName = "manifest.json";

    std::string name;
    BundleKind kind = BundleKind::Assets;
    std::vector<BundleManifestAsset> assets;
    std::vector<std::string> scenes;  // paths of scene descriptions inside the archive

    /// Reads and checks a manifest: the keys and their types, safe paths, asset names given once.
    /// Whether the named files exist is the archive's business (AssetBundle checks it). Nothing,
    /// with the reason in `error`, when it is not a valid manifest.
    static std::optional<BundleManifest> parse(std::string_view json, std::string* error);
    nlohmann::ordered_json toJson() const;

    const BundleManifestAsset* findAsset(std::string_view assetName) const;
};

}  // namespace engine
