#pragma once
// AssetManager: downloads an asset bundle (engine/bundle/AssetBundle.h) from a web address once,
// keeps it as a file named exactly as the bundle in "/DownloadedAssetBundles" of the persistent
// data folder, and loads it from there on every later request; then it hands out the bundle's
// assets and opens its scenes. Made by PluginManager::GetAssetManager(uri), one per bundle.
//
//   auto manager = PluginManager::Instance()->GetAssetManager("http://127.0.0.1:8765/bundles/");
//   manager->downloadProgress.add([](int percent) { bar.set(percent); });
//   Utilities::StartRoutine(manager->DownloadOrLoadAssetBundle("demo-scene.bundle"));
//   ... manager->LoadSceneFromBundle();
//
// Beyond the plain download: a bundle name that is not a plain file name is refused; a download
// that finishes with an error is not stored; a bundle file that the engine refuses to open (not a
// ZIP, a bad manifest, an entry path that is absolute or escapes, an entry inflating past the
// limits) is logged and removed, so that the next request downloads it again (from the same
// address: the base address given to the constructor followed by the name, not the address of the
// previous attempt followed by the name once more). A running download keeps its manager alive.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "plugin/PluginEvent.h"

namespace TobrelPlugin {

/// A handler of downloadProgress: the download's progress in whole percent.
using DownloadProgressEventListener = std::function<void(int progress)>;

/// The latest asset load: the asset, or null when the bundle has none of that name.
struct AssetBundleRequest {
    std::shared_ptr<engine::BundleAsset> asset;
    bool isDone() const { return true; }  // loads complete at once
};

class AssetManager : public std::enable_shared_from_this<AssetManager> {
  public:
    static constexpr const char* kFolder = "/DownloadedAssetBundles";

    AssetManager(engine::Engine& engine, std::string uri);
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    /// The base address; a download replaces it with the address it requested.
    std::string uri;
    /// The loaded bundle, or null.
    std::shared_ptr<engine::AssetBundle> assetBundle;
    /// The latest load started by LoadAsset, or null.
    std::shared_ptr<AssetBundleRequest> bundleRequest;
    /// The persistent data folder followed by "/DownloadedAssetBundles".
    std::string localStoragePath;
    /// Raised once per frame while a download runs (not at completion), with rising percentages.
    PluginEvent<int> downloadProgress;

    /// Loads the bundle from the local folder, downloading it first when it is not there. The
    /// caller starts the routine (Utilities::StartRoutine, or a component's startRoutine).
    engine::Routine DownloadOrLoadAssetBundle(std::string assetBundleName);
    /// Whether the local folder holds a file of exactly that name (logged as "file " lines);
    /// creates the folder when it is missing.
    bool IsBundlePresent(std::string_view bundleName);
    /// The named asset of the loaded bundle; without a bundle the previous request's asset (null
    /// when there was none).
    std::shared_ptr<engine::BundleAsset> LoadAsset(std::string_view assetName);
    /// The names of the loaded bundle's assets, or empty.
    std::vector<std::string> GetAssetNames() const;
    /// Unloads the bundle and every asset loaded from it (their handles are emptied).
    void UnloadAssets();
    /// When the loaded bundle is a scene bundle: loads its first scene in place of the current one.
    void LoadSceneFromBundle();

    /// Why a bundle name is not a plain file name, or empty.
    static std::string bundleNameProblem(std::string_view name);

  private:
    static engine::Routine download(std::shared_ptr<AssetManager> self, std::string name);
    /// Opens the file into assetBundle; a refused file is logged and removed.
    bool loadFromFile(const std::string& name, const std::string& path);

    engine::Engine& engine_;
    std::string baseUri_;  // the constructor's address, which downloads add the bundle name to
};

}  // namespace TobrelPlugin
