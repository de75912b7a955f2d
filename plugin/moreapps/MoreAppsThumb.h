#pragma once
// MoreAppsThumb: the cross-promotion service of the plugin root. So far it holds its cache folder
// and the close flag of the more-apps web view; the catalogue and the thumbnails come with the
// cross-promotion work.

#include <atomic>
#include <string>

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::MoreApps {

class MoreAppsThumb {
  public:
    /// Creates the cache root (the persistent data folder + "/MoreApps").
    explicit MoreAppsThumb(PluginManager& root);
    MoreAppsThumb(const MoreAppsThumb&) = delete;
    MoreAppsThumb& operator=(const MoreAppsThumb&) = delete;

    /// The persistent data folder + "/MoreApps".
    std::string localMoreAppsPath;
    /// Set when the more-apps web view closes, from the web view's callback thread; the plugin
    /// root tests and clears it in one step on the main thread once per frame.
    std::atomic<bool> moreAppsClose{false};
};

}  // namespace TobrelPlugin::MoreApps
