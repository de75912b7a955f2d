#include "plugin/PluginManager.h"

#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/TextCatalogue.h"
#include "engine/ui/UiSystem.h"
#include "plugin/AdManager.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/AssetManager.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginResources.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "plugin/ui/LinkFailedNote.h"
#include "plugin/ui/UIManager.h"
#include "plugin/webview/WebViewManager.h"
#include "sdk/overlay/SystemOverlay.h"

namespace TobrelPlugin {

void PluginManager::awake() {
    // Every root takes the flag, also one that is about to go.
    IsDebugBuild = engine().require<engine::Platform>().isDevelopmentBuild();
    if (_instance.alive()) {
        engine().destroy(gameObject());
        return;
    }
    _instance = refAs<PluginManager>();
    engine().dontDestroyOnLoad(gameObject());
    Resources = gameObject().getRef<PluginResources>();
    createServices();
    // A button whose link cannot be opened says so on screen, not only in the log.
    engine::Engine& game = engine();
    openFailedListener_ = game.require<engine::Platform>().addOpenFailedListener(
        [&game](std::string_view) { UI::LinkFailedNote::Show(game); });
}

void PluginManager::createServices() {
    // Each service is stored as soon as it exists, so that later ones can use earlier ones
    // through the single instance.
    // The player's own choice of language wins over the device's.
    const std::string chosen = engine().prefs().getString(LANGUAGE);
    *_localization = chosen.empty() ? std::make_shared<Localization::CSV::LocalizationManager>(*this)
                                    : std::make_shared<Localization::CSV::LocalizationManager>(*this, chosen);
    useLanguage();
    *_ui = std::make_shared<UI::UIManager>(*this);
    *_analytics = std::make_shared<Analytics::AnalyticsManager>(*this);
    *_adManager = std::make_shared<Ads::AdManager>(*this);
    *_webView = std::make_shared<WebView::WebViewManager>(*this);
    *_moreAppsThumb = std::make_shared<MoreApps::MoreAppsThumb>(*this);
}

void PluginManager::SetLanguage(const std::string& language) {
    engine().prefs().setString(LANGUAGE, language);
    engine().prefs().save();
    *_localization = std::make_shared<Localization::CSV::LocalizationManager>(*this, language);
    useLanguage();
    engine().log().info("Language: " + language);
}

void PluginManager::useLanguage() {
    engine::Ref<PluginManager> self = refAs<PluginManager>();
    engine().require<engine::TextCatalogue>().setLookup(
        [self](std::string_view english) -> std::optional<std::string> {
            PluginManager* root = self.get();
            auto* texts = root ? root->localization() : nullptr;
            return texts ? texts->Translate(english) : std::nullopt;
        });
    // Chinese characters take the shapes of the language they are read in.
    const std::string& language = localization()->language();
    engine().require<engine::UiSystem>().fonts().fallback().setLanguage(language == "Japanese" ? "ja"
                                                                        : language == "Korean" ? "ko"
                                                                                               : "");
}

void PluginManager::onDestroy() {
    // Only the single instance installed the lookup (a second root removes itself at once).
    if (_instance.get() == this)
        if (auto* catalogue = engine().find<engine::TextCatalogue>()) catalogue->setLookup({});
    if (openFailedListener_ != 0)
        if (auto* platform = engine().find<engine::Platform>())
            platform->removeOpenFailedListener(openFailedListener_);
    openFailedListener_ = 0;
    // Services go newest first, while the engine's modules still exist.
    _moreAppsThumb->reset();
    _webView->reset();
    _adManager->reset();
    _analytics->reset();
    _ui->reset();
    _localization->reset();
}

void PluginManager::update() {
    MoreApps::MoreAppsThumb* thumb = moreAppsThumb();
    if (!thumb) return;
    // Test and clear in one step: closes that arrive from the web view's thread within one frame
    // are reported once, and one arriving just after the exchange waits for the next frame.
    if (!thumb->moreAppsClose.exchange(false)) return;
    if (webViewClosed.hasHandlers()) webViewClosed.raise(true);
}

void PluginManager::ResetAdManager() {
    // The new service exists (and shows its banner) before the old one goes.
    auto fresh = std::make_shared<Ads::AdManager>(*this);
    *_adManager = std::move(fresh);
}

void PluginManager::Log(std::string_view logMessage) const {
    if (logObserved.hasHandlers()) logObserved.raise(logMessage);
}

std::shared_ptr<AssetManager> PluginManager::GetAssetManager(std::string uri) {
    return std::make_shared<AssetManager>(engine(), std::move(uri));
}

engine::RoutineId PluginManager::RunAsCoroutine(std::function<void()> action) {
    return startRoutine(ActionCoroutine(std::move(action)), "ActionCoroutine");
}

engine::Routine PluginManager::ActionCoroutine(std::function<void()> action) {
    if (action) action();
    co_await engine::NextFrame{};
}

engine::Canvas* PluginManager::FetchCanvas() const {
    for (engine::Canvas* c : engine().findObjectsOfType<engine::Canvas>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().getComponentInParent<sdk::SystemOverlay>()) continue;
        return c;
    }
    return nullptr;
}

}  // namespace TobrelPlugin
