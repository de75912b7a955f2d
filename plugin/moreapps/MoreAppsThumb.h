#pragma once
// MoreAppsThumb: the cross-promotion service of the plugin root (its `moreAppsThumb`).
//
// Catalogue side: at construction it starts, as a routine of the root, the start-up sequence:
// the version file is fetched and compared with the stored "version" (a change purges the cache),
// the catalogue is read from the cache under <data>/MoreApps/XmlForThumbs/moreApps.xml or fetched
// into it, and its corner entries ("LOAD/Img") make a shuffled rotation weighted by priority;
// readyToDisplay is set at the end whatever happened. GetXmlContent picks the corner entry at the
// stored "index"; DownloadSpriteBottom reads the strip's entries ("LOAD/Icon/Bottom") and caches
// their icons under <data>/MoreApps/Thumbs. Every cache file name passes engine::CacheName.
//
// Screen side: DisplayMoreAppsThumb puts the corner thumbnail ("MoreApps") on a canvas once the
// catalogue is ready, preloads its page in the web view, and a tap shows the page and moves the
// stored "index" on. The page's navigations pass RedirectURL: a "back" address closes the web
// view; a store address closes it and, 0.05 s after the close, runs the parental check that opens
// the store link (without the storage server's prefix). DisplayMoreAppsThumbBottom builds the
// strip of up to three icons along the bottom edge.
//
// Settings: store_host_google ("play.google.com"), store_host_apple ("apps.apple.com"),
// store_host_amazon ("www.amazon.com"), storage_host_prefix (removed from store links), read when
// the service is made.
//
// Main thread only, except RedirectURL and CloseWebView, which the web view calls on its own
// thread: they only send an analytics event (posted to the main thread), write targetUrl (under
// a lock) before setting the atomic flags canShow and moreAppsClose, and make the web view's
// close call.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "plugin/PluginEvent.h"
#include "plugin/moreapps/XmlContent.h"
#include "plugin/moreapps/XmlContentBottom.h"

namespace engine {
class Button;
class Canvas;
class Image;
}  // namespace engine

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::MoreApps {

/// The handlers of a thumbnail tap take no arguments.
using MoreAppsButtonClicked = std::function<void()>;

class MoreAppsThumb {
  public:
    static constexpr const char* kXmlFolder = "XmlForThumbs";
    static constexpr const char* kXmlFile = "moreApps.xml";
    static constexpr const char* kIconFolder = "Thumbs";
    /// Longest version file read (a larger body is no version).
    static constexpr std::size_t kMaxVersionLength = 256;
    /// Slots of the weighted rotation at most (one int each): entries that would pass it are
    /// skipped, so a huge catalogue from the server cannot make the game ask for gigabytes or
    /// overflow the priority sum.
    static constexpr int kMaxRotationSlots = 100000;
    /// Deepest nesting of elements a catalogue may have (its entries lie three levels down).
    static constexpr int kMaxCatalogueDepth = 32;
    /// Icons one pass of DownloadSpriteBottom fetches at most (a strip shows three).
    static constexpr int kMaxIconFetches = 32;

    /// Creates the cache root and starts the start-up sequence on the root.
    explicit MoreAppsThumb(PluginManager& root);
    ~MoreAppsThumb();
    MoreAppsThumb(const MoreAppsThumb&) = delete;
    MoreAppsThumb& operator=(const MoreAppsThumb&) = delete;

    // Catalogue side --------------------------------------------------------------------------
    /// The corner entry to show now (the one at the stored "index" of the rotation), or none.
    std::optional<XmlContent> GetXmlContent();
    /// Distinct positions in xmlContentBottoms, drawn at random: three, or as many as there are
    /// entries when there are fewer.
    std::vector<int> GetIconArray();
    /// Reads the strip's entries and fetches the icons missing from the cache, kMaxIconFetches at
    /// most per pass; a failed fetch ends the pass.
    engine::Routine DownloadSpriteBottom();
    /// Whether a file of that name lies directly in the folder (created when missing).
    bool IsFilePresent(const std::string& fileToSearch, const std::string& directory);
    /// 1 + 2 + ... + value for a positive value (capped at the largest int), else the value.
    static int GetSummation(int value);

    // Screen side -----------------------------------------------------------------------------
    static constexpr const char* kPanelSprite = "Sprites/MoreApps/panel_moreApps";

    /// Asks for the corner thumbnail on the canvas (else the remembered one, else the root's
    /// FetchCanvas) for the scene of that build index; nothing without network.
    void DisplayMoreAppsThumb(engine::Canvas* tempCanvas, int sceneBuildIndex);
    /// Asks for the bottom strip.
    void DisplayMoreAppsThumbBottom(engine::Canvas* tempCanvas);
    /// What a tap on the thumbnail does.
    void OpenWebView();
    /// The web view's redirect decision; any thread. Empty: do not navigate.
    std::string RedirectURL(const std::string& url);
    /// Closes the web view and sets moreAppsClose; any thread.
    void CloseWebView();
    /// Handler of the root's webViewClosed.
    void WebViewClosed(bool status);
    /// Waits 0.05 s, runs the parental check, and opens the address when it is passed (else shows
    /// the web view again).
    engine::Routine ShowParentalDialog(std::string target);
    /// Opens the address with the system.
    void MoreAppsBottomClicked(const std::string& address);

    // Fields, in the order of the design ------------------------------------------------------
    std::string localMoreAppsPath;
    std::string url;
    /// Written on the web view's thread before canShow is set; read on the main thread after.
    std::string targetUrl;
    std::unique_ptr<pugi::xml_document> xmlDoc;
    std::vector<XmlContent> xmlContents;
    std::vector<XmlContentBottom> xmlContentBottoms;
    int totalDisplay = 0;
    int buildIndex = 0;
    std::vector<int> priorities;
    bool versionIncreased = false;
    bool readyToDisplay = false;
    std::atomic<bool> canShow{false};
    bool xmlReady = false;
    engine::Ref<engine::GameObject> moreAppButton;
    engine::Ref<engine::Button> moreAppButtonComp;
    engine::Ref<engine::Image> moreAppButtonImage;
    engine::Ref<engine::Canvas> canvas;
    std::shared_ptr<engine::Sprite> buttonThumbSprite;
    /// Set when the more-apps web view closes, from the web view's callback thread; the plugin
    /// root tests and clears it in one step on the main thread once per frame.
    std::atomic<bool> moreAppsClose{false};
    PluginEvent<> moreAppsButtonClickedHandler;

  private:
    /// A tap opened the thumbnail's page and it has not been closed since (main thread).
    bool pageOpen_ = false;
    engine::Routine StartUp();
    engine::Routine DisplayRoutine();
    engine::Routine FetchThumbImage(XmlContent entry);
    engine::Routine StripRoutine();
    /// Reads the strip's entries and fetches at most `fetchLimit` missing icons, in order; a
    /// failed fetch ends the pass.
    engine::Routine ReadBottomsAndFetch(int fetchLimit);
    /// Fetches the icon into the cache unless it is there; counts a fetch in `fetched` (when
    /// given) and sets `failed` when the fetch fails.
    engine::Routine FetchIcon(std::string link, int* fetched, bool* failed);
    void ShowThumb();
    engine::Canvas* ChooseCanvas(engine::Canvas* tempCanvas);
    engine::RoutineId startOnRoot(engine::Routine routine, std::string name);
    /// Whether an address named by the catalogue may be fetched or shown: web addresses, and file
    /// addresses only when the catalogue itself comes from a file address (a catalogue from the
    /// web never makes the game read the device's own files). Refusals are logged.
    bool LinkAllowed(const std::string& link, const char* what) const;
    void DownloadXmlContents();
    void InitializePrioritiesArray();
    /// Loads the cached catalogue into a new document; false (logged) when it is not XML.
    bool LoadXml(const std::string& file);
    engine::Engine& engine() const;

    /// What the web view's thread reaches this service through: cleared (under its lock) when the
    /// service goes, so that a decision under way never meets a destroyed service.
    struct Guard {
        std::mutex mutex;
        MoreAppsThumb* self = nullptr;
    };

    PluginManager& root_;
    std::shared_ptr<Guard> guard_;
    // The store hosts and the storage prefix, read once on the main thread: the redirect decision
    // runs on the web view's thread and touches no engine tables.
    std::vector<std::string> storeHosts_;
    std::string storagePrefix_;
    std::mutex targetMutex_;  // targetUrl between the web view's thread and the main thread
    std::vector<engine::RoutineId> routines_;
    int closedSubscription_ = 0;
};

}  // namespace TobrelPlugin::MoreApps
