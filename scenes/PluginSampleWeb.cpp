#include "scenes/PluginSampleWeb.h"

#include <memory>
#include <string>

#include "engine/io/Files.h"
#include "plugin/AssetManager.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginSample.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/Utilities.h"
#include "scenes/PluginSampleScene.h"

namespace tessaro {

using TobrelPlugin::AssetManager;
using TobrelPlugin::PluginManager;
using TobrelPlugin::PluginSample;
using TobrelPlugin::TobrelPluginConfig;
using TobrelPlugin::Utilities;

namespace {

constexpr const char* kBundleService = "Bundle Download";

std::string storageServer(engine::Engine& e) {
    return e.config().getString(TobrelPluginConfig::kStorageServerSetting);
}

/// Downloads (or loads the kept copy of) the demo scene bundle, then opens its scene. `busy` is
/// cleared when it ends, so that one press at a time downloads.
engine::Routine downloadAndOpen(std::shared_ptr<AssetManager> manager, engine::Ref<PluginSample> sample,
                                std::shared_ptr<bool> busy) {
    const std::string address = manager->uri + kDemoSceneBundle;
    co_await manager->DownloadOrLoadAssetBundle(kDemoSceneBundle);
    *busy = false;
    PluginSample* s = sample.get();
    if (!manager->assetBundle) {
        if (s) {
            s->SetProgress(std::nullopt);
            s->Report(kBundleService, "could not get a bundle from {0} (see the log)", {address});
        }
        co_return;
    }
    const auto& bundle = *manager->assetBundle;
    const auto scenes = bundle.scenePaths();
    if (s) {
        s->SetProgress(1.0f);
        const std::string assets = std::to_string(bundle.assetNames().size());
        if (scenes.empty())
            s->Report(kBundleService, "loaded {0} assets, opening nothing", {assets});
        else
            s->Report(kBundleService, "loaded {0} assets, opening {1}",
                      {assets, bundle.sceneName(scenes.front())});
    }
    manager->LoadSceneFromBundle();
}

void bundleDownload(PluginSample& sample, const std::shared_ptr<bool>& busy) {
    PluginManager* root = PluginManager::Instance();
    if (!root) return;
    if (*busy) {
        sample.Report(kBundleService, "already downloading");
        return;
    }
    auto manager =
        root->GetAssetManager(TobrelPluginConfig::joinUrl(storageServer(sample.engine()), "/bundles/"));
    auto ref = sample.refAs<PluginSample>();
    manager->downloadProgress.add([ref](int percent) {
        if (PluginSample* s = ref.get()) s->SetProgress(static_cast<float>(percent) / 100.0f);
    });
    *busy = true;
    sample.SetProgress(0.0f);
    if (manager->IsBundlePresent(kDemoSceneBundle))
        sample.Report(kBundleService, "opening the kept copy");
    else
        sample.Report(kBundleService, "downloading {0}", {kDemoSceneBundle});
    Utilities::StartRoutine(downloadAndOpen(manager, ref, busy));
}

void webFetch(PluginSample& sample) {
    engine::Engine& e = sample.engine();
    const std::string cache = engine::Files::fileAddress(e.require<engine::Files>().persistentDataPath());
    auto ref = sample.refAs<PluginSample>();
    Utilities::GetDataFromCacheOrInternetOrAssets(
        storageServer(e), kSampleFetchPath, [ref, cache](engine::WebRequestPtr request) {
            PluginSample* s = ref.get();
            if (!s) return;
            if (!request) {
                s->Report("Web Fetch", "nothing in the cache, on the server or built in");
                return;
            }
            std::string text = request->text();
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            const std::string& url = request->url();
            const char* from = url.rfind(cache, 0) == 0    ? "from the device's cache: \"{0}\""
                               : url.rfind("http", 0) == 0 ? "from the server (now cached): \"{0}\""
                                                           : "from the built-in assets: \"{0}\"";
            s->Report("Web Fetch", from, {text.substr(0, 40)});
        });
}

}  // namespace

void AddSampleWebButtons(engine::Engine& engine) {
    auto busy = std::make_shared<bool>(false);
    AddSampleButton(engine, "BundleDownloadButton", "Bundle Download",
                    [busy](PluginSample& s) { bundleDownload(s, busy); });
    AddSampleButton(engine, "WebFetchButton", "Web Fetch", [](PluginSample& s) { webFetch(s); });
    AddSampleButton(engine, "InternetCheckButton", "Internet Check", [](PluginSample& s) {
        Utilities::CheckInternetConnection(s.boolReporter("Internet Check"));
    });
}

}  // namespace tessaro
