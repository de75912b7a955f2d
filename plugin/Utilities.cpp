#include "plugin/Utilities.h"

#include "engine/io/Files.h"
#include "engine/web/Web.h"
#include "plugin/PluginManager.h"

namespace TobrelPlugin {

namespace {

constexpr const char* kProbeKeys[] = {"internet_probe_site_1", "internet_probe_site_2",
                                      "internet_probe_site_3"};
constexpr const char* kProbeDefaults[] = {"http://127.0.0.1:8765/health", "http://localhost:8765/health",
                                          "http://127.0.0.1:8765/"};

PluginManager* root() {
    return PluginManager::Instance();
}

/// Joins a base address and a relative path with exactly one "/".
std::string joinAddress(std::string base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return base + "/" + std::string(path);
}

}  // namespace

std::string Utilities::storagePathProblem(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.front() == '/' || path.front() == '\\')
        return "the path '" + std::string(path) + "' is absolute";
    if (path.find('\0') != std::string_view::npos) return "the path holds a NUL character";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..")
            return "the path '" + std::string(path) + "' leaves the data folder";
        start = end + 1;
    }
    return {};
}

engine::RoutineId Utilities::StartRoutine(engine::Routine routine) {
    PluginManager* r = root();
    return r ? r->startRoutine(std::move(routine)) : 0;
}

engine::RoutineId Utilities::GetDataFromCacheOrInternetOrAssets(std::string server, std::string path,
                                                                WebRequestAction action) {
    if (!root()) {  // no owner for the routine: nothing can be fetched
        if (action) action(nullptr);
        return 0;
    }
    return StartRoutine(
        GetDataFromCacheOrInternetOrAssetsCoroutine(std::move(server), std::move(path), std::move(action)));
}

engine::Routine Utilities::GetDataFromCacheOrInternetOrAssetsCoroutine(std::string server, std::string path,
                                                                       WebRequestAction action) {
    PluginManager* r = root();
    auto handOver = [&](engine::WebRequestPtr request) {
        if (action) action(std::move(request));
    };
    if (!r) {
        handOver(nullptr);
        co_return;
    }
    engine::Engine& e = r->engine();
    if (std::string why = storagePathProblem(path); !why.empty()) {
        e.log().error("Utilities: cannot fetch '" + path + "': " + why);
        handOver(nullptr);
        co_return;
    }
    auto& files = e.require<engine::Files>();
    auto& web = e.require<engine::Web>();

    // 1-2. The cache.
    const auto cacheFile = files.persistentDataPath() / path;
    auto cached = web.get(engine::Files::fileAddress(cacheFile));
    co_await cached;
    if (cached->error().empty()) {
        handOver(cached);
        co_return;
    }
    r->Log("File not found at " + cacheFile.string());

    // 3. The server, when the network can be reached.
    const auto reach = web.reachability();
    if (reach == engine::NetworkReachability::ReachableViaCarrierDataNetwork ||
        reach == engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
        auto remote = web.get(joinAddress(server, path));
        r->Log("Downloading from " + remote->url());
        co_await remote;
        if (remote->error().empty()) {
            // Saved before `action` runs, so the next fetch of the path is served from the cache. A
            // failed save is logged; the data in hand is still handed over.
            SaveDataInPersistantStorage(path, remote->bytes());
            handOver(remote);
            co_return;
        }
    }

    // 4-5. The built-in assets.
    auto builtIn = web.get(joinAddress(files.assetsAddress(), path));
    co_await builtIn;
    handOver(builtIn->error().empty() ? builtIn : nullptr);
}

void Utilities::SendGetRequest(std::string url, WebRequestAction action) {
    if (!root()) return;  // nothing was requested, so there is no request to hand over
    StartRoutine(GET(std::move(url), std::move(action)));
}

engine::Routine Utilities::GET(std::string url, WebRequestAction action) {
    PluginManager* r = root();
    if (!r) co_return;
    r->Log("Sending GET request to " + url);
    auto request = r->engine().require<engine::Web>().get(url);
    co_await request;
    if (action) action(request);
}

bool Utilities::SaveDataInPersistantStorage(std::string_view pathInStorage, std::string_view data) {
    PluginManager* r = root();
    if (!r) return false;
    engine::Engine& e = r->engine();
    if (std::string why = storagePathProblem(pathInStorage); !why.empty()) {
        e.log().error("Utilities: cannot save '" + std::string(pathInStorage) + "': " + why);
        return false;
    }
    auto& files = e.require<engine::Files>();
    if (!files.writeBytes(files.persistentDataPath() / pathInStorage, data)) return false;  // Files logs why
    r->Log("Saved " + std::string(pathInStorage));
    return true;
}

bool Utilities::SaveTextInPersistantStorage(std::string_view pathInStorage, std::string_view content) {
    return SaveDataInPersistantStorage(pathInStorage, content);
}

void Utilities::CheckInternetConnection(std::function<void(bool)> action) {
    if (!root()) {
        if (action) action(false);
        return;
    }
    StartRoutine(checkInternetConnection(std::move(action)));
}

engine::Routine Utilities::checkInternetConnection(std::function<void(bool)> action) {
    PluginManager* r = root();
    if (!r) {
        if (action) action(false);
        co_return;
    }
    engine::Engine& e = r->engine();
    bool answered = false;
    for (size_t i = 0; i < std::size(kProbeKeys) && !answered; ++i) {
        auto probe = e.require<engine::Web>().get(e.config().getString(kProbeKeys[i], kProbeDefaults[i]));
        co_await probe;
        answered = probe->error().empty();
    }
    if (action) action(answered);
}

}  // namespace TobrelPlugin
