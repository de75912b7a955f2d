#include "plugin/AssetManager.h"

#include "engine/io/Files.h"
#include "engine/web/Web.h"

namespace TobrelPlugin {

AssetManager::AssetManager(engine::Engine& engine, std::string uri_)
    : uri(uri_),
      localStoragePath(engine.require<engine::Files>().persistentDataPath().string() + kFolder),
      engine_(engine),
      baseUri_(std::move(uri_)) {}

std::string AssetManager::bundleNameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "'" + std::string(name) + "' is not a file name";
    for (unsigned char c : name) {
        if (c == '/' || c == '\\') return "'" + std::string(name) + "' is a path, not a file name";
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
    }
    return {};
}

engine::Routine AssetManager::DownloadOrLoadAssetBundle(std::string assetBundleName) {
    return download(shared_from_this(), std::move(assetBundleName));
}

engine::Routine AssetManager::download(std::shared_ptr<AssetManager> self, std::string name) {
    engine::Engine& e = self->engine_;
    if (std::string why = bundleNameProblem(name); !why.empty()) {
        e.log().error("AssetManager: refused the bundle name: " + why);
        co_return;
    }
    const std::string bundlePath = self->localStoragePath + "/" + name;
    e.log().info("bundle path " + bundlePath);
    if (self->IsBundlePresent(name)) {
        if (!self->loadFromFile(name, bundlePath)) co_return;
        co_await engine::NextFrame{};
        e.log().info("assetBundle " + self->assetBundle->describe());
        co_return;
    }
    // The address is the base address followed directly by the name; built from the base kept
    // aside, so that a second attempt after a failed download asks for the same address.
    self->uri = self->baseUri_ + name;
    auto& files = e.require<engine::Files>();
    if (files.fileExists(bundlePath)) co_return;

    auto request = e.require<engine::Web>().get(self->uri);
    while (!request->isDone()) {
        if (self->downloadProgress.hasHandlers())
            self->downloadProgress.raise(static_cast<int>(request->progress() * 100.0f));
        co_await engine::NextFrame{};
    }
    if (request->bytes().empty()) co_return;
    if (!request->error().empty()) {
        e.log().error("AssetManager: the download of '" + name + "' failed (" + request->error() +
                      "); nothing is stored");
        co_return;
    }
    if (!files.writeBytes(bundlePath, request->bytes())) {
        e.log().error("AssetManager: cannot store the bundle '" + name + "' at " + bundlePath);
        co_return;
    }
    if (self->IsBundlePresent(name)) {
        if (!self->loadFromFile(name, bundlePath)) co_return;
        co_await engine::NextFrame{};
        e.log().info("assetBundle " + self->assetBundle->describe());
    }
}

bool AssetManager::loadFromFile(const std::string& name, const std::string& path) {
    std::string why;
    auto bundle =
        engine::AssetBundle::openFile(path, engine::ArchiveLimits::fromConfig(engine_.config()), &why);
    if (!bundle) {
        engine_.log().error("AssetManager: cannot open the asset bundle '" + name + "': " + why +
                            "; the file is removed");
        engine_.require<engine::Files>().deleteFile(path);
        return false;
    }
    if (assetBundle) assetBundle->unload(engine_);
    assetBundle = std::move(bundle);
    if (assetBundle->isSceneBundle()) assetBundle->registerScenes(engine_);
    return true;
}

bool AssetManager::IsBundlePresent(std::string_view bundleName) {
    auto& files = engine_.require<engine::Files>();
    if (!files.folderExists(localStoragePath)) {
        files.createFolder(localStoragePath);
        return false;
    }
    for (const auto& file : files.listFiles(localStoragePath)) {
        const std::string full = file.string();
        const std::string fileName = full.substr(full.find_last_of('/') + 1);
        engine_.log().info("file " + fileName);
        if (fileName == bundleName) return true;
    }
    return false;
}

std::shared_ptr<engine::BundleAsset> AssetManager::LoadAsset(std::string_view assetName) {
    if (assetBundle)
        bundleRequest = std::make_shared<AssetBundleRequest>(
            AssetBundleRequest{assetBundle->loadAsset(engine_, assetName)});
    return bundleRequest ? bundleRequest->asset : nullptr;
}

std::vector<std::string> AssetManager::GetAssetNames() const {
    return assetBundle ? assetBundle->assetNames() : std::vector<std::string>();
}

void AssetManager::UnloadAssets() {
    if (!assetBundle) return;
    assetBundle->unload(engine_);
    assetBundle.reset();
}

void AssetManager::LoadSceneFromBundle() {
    if (!assetBundle || !assetBundle->isSceneBundle()) return;
    const auto paths = assetBundle->scenePaths();
    if (paths.empty()) return;
    const std::string scene = assetBundle->sceneName(paths.front());
    engine_.log().info("Loading the scene bundle's scene " + paths.front() + " (" + scene + ")");
    engine_.loadScene(scene);
}

}  // namespace TobrelPlugin
