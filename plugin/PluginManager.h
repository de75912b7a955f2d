#pragma once
// PluginManager: the plugin root, a component on a scene object of the first scene. The first root
// created becomes the single instance: its scene object survives every scene load and it creates
// the plugin's services, in this order: localisation, dialog façade, analytics, ads, web view,
// more-apps. Everything in the game and the plugin reaches the services through it:
//
//   TobrelPlugin::PluginManager::Instance()->adManager()->ShowBannerAd();
//
// A root created while one exists destroys its own scene object and does nothing else. The root
// also runs short actions as routines, is the owner of the plugin's long-lived routines (they
// survive scene loads with it), and once per frame hands the more-apps web view's close over from
// the native thread to the main thread as `webViewClosed(true)`. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "plugin/PluginEvent.h"

namespace engine {
class Canvas;
}

namespace TobrelPlugin {

class PluginResources;
class AssetManager;
namespace Analytics {
class AnalyticsManager;
class PlayerInfo;
}  // namespace Analytics
namespace UI {
class UIManager;
}
namespace Ads {
class AdManager;
}
namespace WebView {
class WebViewManager;
}
namespace MoreApps {
class MoreAppsThumb;
}
namespace Localization::CSV {
class LocalizationManager;
}

/// A handler of the root's webViewClosed event.
using WebViewClosed = std::function<void(bool status)>;

class PluginManager : public engine::ComponentOf<PluginManager> {
  public:
    /// The plugin's version.
    static constexpr float version = 1.1f;
    /// True when the app runs as a development build (Platform::isDevelopmentBuild, which the
    /// setting development_build can switch); set whenever a root is created.
    static inline bool IsDebugBuild = false;

    /// The single instance, or null before the first root exists.
    static PluginManager* Instance() { return _instance.get(); }
    /// True when the single instance exists.
    static bool IsReady() { return _instance.alive(); }

    /// The resources component on the same scene object.
    engine::Ref<PluginResources> Resources;

    // Services: null until their part of the plugin exists (see INTERFACES.md).
    Analytics::AnalyticsManager* analytics() const { return _analytics->get(); }
    UI::UIManager* ui() const { return _ui->get(); }
    /// Nothing fills this slot; the launch record is reached through PlayerInfo::GetPlayerInfo.
    Analytics::PlayerInfo* playerInfo() const { return _playerInfo->get(); }
    WebView::WebViewManager* webView() const { return _webView->get(); }
    MoreApps::MoreAppsThumb* moreAppsThumb() const { return _moreAppsThumb->get(); }
    Localization::CSV::LocalizationManager* localization() const { return _localization->get(); }
    Ads::AdManager* adManager() const { return _adManager->get(); }

    /// Raised (always with true) on the main thread when the more-apps web view has closed.
    PluginEvent<bool> webViewClosed;

    /// Replaces the ad service by a newly constructed one (after a change of the personalised-ads
    /// choice); the old one is dropped and stops reacting to the ad package's events.
    void ResetAdManager();
    /// The player's choice of language ("Japanese", a language the localisation table names):
    /// stored as "Language", and every translated label speaks it from the next frame on.
    void SetLanguage(const std::string& language);
    /// The stored choice of language (empty: the device's).
    static constexpr const char* LANGUAGE = "Language";
    /// The plugin's own log sink: it keeps and writes nothing.
    void Log(std::string_view logMessage) const;
    /// Lets an observer (a test, a tool) see what the sink is handed; nothing in the game listens.
    PluginEvent<std::string_view> logObserved;
    /// Starts ActionCoroutine(action) with the root as owner; the action has run when this
    /// returns. Returns the routine's id (0 once it has ended).
    engine::RoutineId RunAsCoroutine(std::function<void()> action);
    /// Runs the action in its first step, waits one frame and ends.
    static engine::Routine ActionCoroutine(std::function<void()> action);
    /// A new manager of one asset bundle whose base address is `uri`; each call makes a new one.
    std::shared_ptr<AssetManager> GetAssetManager(std::string uri);
    /// The first canvas among the active objects of the loaded scenes (overlays of the outside
    /// packages left out), or null.
    engine::Canvas* FetchCanvas() const;

    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    void createServices();
    /// Points the engine's text catalogue and font fallback at the current localisation service.
    void useLanguage();

    static inline engine::Ref<PluginManager> _instance;
    int openFailedListener_ = 0;

    // Runtime-only: a copy of the component (a clone of its object) owns no services.
    engine::Transient<std::shared_ptr<Analytics::AnalyticsManager>> _analytics;
    engine::Transient<std::shared_ptr<UI::UIManager>> _ui;
    engine::Transient<std::shared_ptr<Analytics::PlayerInfo>> _playerInfo;
    engine::Transient<std::shared_ptr<WebView::WebViewManager>> _webView;
    engine::Transient<std::shared_ptr<MoreApps::MoreAppsThumb>> _moreAppsThumb;
    engine::Transient<std::shared_ptr<Localization::CSV::LocalizationManager>> _localization;
    engine::Transient<std::shared_ptr<Ads::AdManager>> _adManager;
};

}  // namespace TobrelPlugin
