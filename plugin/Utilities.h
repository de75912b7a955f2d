#pragma once
// Utilities: class-level operations for fetching data over the web with a local cache, saving files
// in the app's persistent data folder, and probing whether the internet can be reached. Their
// routines run with the plugin root as owner, so they outlive scene changes. Nothing in this game
// calls them; they are part of the plugin's offer to its host games.
//
//   Utilities::GetDataFromCacheOrInternetOrAssets(server, "MoreApps/list.xml",
//       [](engine::WebRequestPtr r) { if (r) use(r->text()); });
//
// The fetch tries the cache file in the data folder, then (when the network is reachable) the
// server, saving what it gets under the same path before handing it over, then the built-in assets.
// `action` is called exactly once per fetch, also when the save fails (logged). A relative path
// that is empty, absolute or climbs out with ".." is refused (logged, `action` gets nothing).
// The probe sites are the settings internet_probe_site_1, _2 and _3 (the studio dev server by
// default). Every operation needs the plugin root; without one nothing is requested or saved, and
// the fetch and probe hand over nothing / false at once. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/web/WebRequest.h"

namespace TobrelPlugin {

/// Takes a finished request, or null when every source failed.
using WebRequestAction = std::function<void(engine::WebRequestPtr request)>;

class Utilities {
  public:
    /// Starts the routine with the plugin root as owner; 0 when it ended in its first step (or
    /// there is no root).
    static engine::RoutineId StartRoutine(engine::Routine routine);

    /// Starts the three-source fetch with the root as owner.
    static engine::RoutineId GetDataFromCacheOrInternetOrAssets(std::string server, std::string path,
                                                                WebRequestAction action);
    /// The three-source fetch: cache, then the server (saving the body), then the built-in assets.
    static engine::Routine GetDataFromCacheOrInternetOrAssetsCoroutine(std::string server, std::string path,
                                                                       WebRequestAction action);

    /// Starts GET with the root as owner.
    static void SendGetRequest(std::string url, WebRequestAction action);
    /// Requests `url`, waits, and hands the finished request to `action` whatever its outcome.
    static engine::Routine GET(std::string url, WebRequestAction action);

    /// Writes the bytes to the data folder + "/" + pathInStorage (folders made as needed), replacing
    /// any file there. False (logged) when the path is refused or the file cannot be written.
    static bool SaveDataInPersistantStorage(std::string_view pathInStorage, std::string_view data);
    /// Writes the text, UTF-8 without a byte-order mark, the same way.
    static bool SaveTextInPersistantStorage(std::string_view pathInStorage, std::string_view content);

    /// Starts the probe with the root as owner.
    static void CheckInternetConnection(std::function<void(bool)> action);
    /// Tries the three probe sites one after another; action(true) at the first that answers
    /// without error, action(false) when none does.
    static engine::Routine checkInternetConnection(std::function<void(bool)> action);

    /// Why a relative path below the data folder is refused, or empty.
    static std::string storagePathProblem(std::string_view path);
};

}  // namespace TobrelPlugin
