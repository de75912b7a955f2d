#pragma once
// AssetBundle: the engine's package of assets and scenes loaded at run time, a ZIP archive holding
// "manifest.json" (engine/bundle/BundleManifest.h) and the files it names. Opening a bundle checks
// all of it before anything is used: the archive's limits and entry paths (ZipArchive), the
// manifest, that every named file is there, that every texture decodes, every sound is a WAV or
// OGG sound, and every scene description is valid and uses only texture assets of the bundle. A
// bundle that fails any of this is refused as a whole, with the reason.
//
//   std::string why;
//   auto bundle = AssetBundle::openFile(file, ArchiveLimits::fromConfig(engine.config()), &why);
//   if (bundle && bundle->isSceneBundle()) bundle->registerScenes(engine);   // then loadScene(name)
//
// Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/BundleAsset.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/SceneDescription.h"
#include "engine/bundle/ZipArchive.h"

namespace engine {

class Engine;

class AssetBundle {
  public:
    /// Opens and checks a bundle file; null, with the reason in `error`, when it is refused.
    static std::shared_ptr<AssetBundle> openFile(const std::filesystem::path& file,
                                                 const ArchiveLimits& limits, std::string* error);
    /// The same for a bundle's bytes in memory.
    static std::shared_ptr<AssetBundle> openBytes(std::string bytes, const ArchiveLimits& limits,
                                                  std::string* error);

    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;
    ~AssetBundle();

    const BundleManifest& manifest() const { return manifest_; }
    const std::string& name() const { return manifest_.name; }
    bool isSceneBundle() const { return manifest_.kind == BundleKind::Scenes; }
    /// "demo-scene (AssetBundle: scenes, 1 asset, 1 scene)".
    std::string describe() const;

    /// The asset names in manifest order; empty once unloaded.
    std::vector<std::string> assetNames() const;
    /// The scene description paths in manifest order; empty once unloaded.
    std::vector<std::string> scenePaths() const;
    /// The description at that path (null when the bundle lists none there, or once unloaded).
    const SceneDescription* scene(std::string_view path) const;
    /// The scene name of the description at that path, or empty.
    std::string sceneName(std::string_view path) const;

    /// The named asset (the same object on every call), or null when the bundle has none of that
    /// name or was unloaded. Sounds become clips on first load (which needs the engine).
    std::shared_ptr<BundleAsset> loadAsset(Engine& engine, std::string_view assetName);

    /// The decoded picture of a texture asset, or null (any other name or type, or once unloaded).
    std::shared_ptr<Texture> texture(std::string_view assetName) const;
    /// The stored size in bytes of an asset's file (0 for an unknown name or once unloaded).
    size_t assetSize(std::string_view assetName) const;

    /// Registers every scene of the bundle by its name with the next free build index, so that
    /// engine.loadScene(name) builds it. A name taken by one of the game's own scenes is refused
    /// (logged), and that scene is kept. Returns how many were registered.
    int registerScenes(Engine& engine);
    /// Drops every asset (the assets handed out are emptied) and forgets the scenes this bundle
    /// registered. The bundle is empty afterwards.
    void unload(Engine& engine);
    bool unloaded() const { return unloaded_; }

  private:
    struct Contents;
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> open(std::unique_ptr<ZipArchive> archive, const ArchiveLimits& limits,
                                             std::string* error);

    BundleManifest manifest_;
    std::shared_ptr<Contents> contents_;
    std::vector<std::string> registered_;
    bool unloaded_ = false;
};

}  // namespace engine
