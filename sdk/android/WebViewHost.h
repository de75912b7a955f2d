#pragma once
// WebViewHost: the web view of the native plugin's stand-in. It owns the backend that the setting
// `webview` chooses (auto | webkit | scripted; auto is webkit in windowed runs built with WebKitGTK,
// else scripted; webkit asks for it in any run, headless too, given a display; when GTK cannot
// start or the web view module is missing, the scripted one is used, with a warning). The WebKitGTK
// backend is made by the first load, from the web view module (WebKitBackend), so that a run that
// never shows a web view never maps WebKitGTK. The host moves the backend on once per frame,
// reports its state as the inspected value "webview" (backend, state none/hidden/shown, url, title,
// links), and follows links for automation (see WebViewAutomation). The native plugin's "loadWebView",
// "displayWebView" and "closeWebView" land here. Main thread only, except closeWebView (any thread).

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Module.h"
#include "sdk/android/WebViewBackend.h"

namespace engine {
class Engine;
}

namespace sdk::android {

class ScriptedWebView;
class WebKitBackend;

class WebViewHost : public engine::Module {
  public:
    explicit WebViewHost(engine::Engine& engine);
    ~WebViewHost() override;

    /// Right after the web requests' poll, so that a page that arrived is read in the same frame.
    int order() const override { return -90; }
    void beginFrame() override;

    /// The backend in use (making the WebKitGTK one, when chosen and not yet made).
    WebViewBackend& backend();
    /// The scripted backend, or null when another one is in use.
    ScriptedWebView* scripted() const;
    /// The WebKitGTK backend, or null when another one is in use or it is not made yet (always
    /// in builds without it: TESSARO_HAVE_WEBKIT is 0 then).
    WebKitBackend* webkit() const;

    void loadWebView(const std::string& url, int pixelShift, RedirectDecision decide);
    void displayWebView();
    /// Any thread.
    void closeWebView();
    /// The person closes the web view with its own control: see WebViewBackend::closeByUser.
    void closeByUser();

    /// Follows a link of the page (either backend) and runs frames until the navigation has been
    /// decided and its page loaded (or the web view closed), at most the setting web_timeout and
    /// 5 s of wall time.
    bool follow(const std::string& target, std::string& error);
    /// How many loads the native side received (each with its own callback).
    int loads() const { return loads_; }
    /// backend, state (none, hidden, shown), url, title, links [{text, href, url}], loading, error.
    nlohmann::json state() const;

  private:
    void addJavaMethods();
    template <typename Backend>
    bool followIn(Backend& web, const std::string& target, std::string& error);

    /// Makes the backend when none is made yet (the WebKitGTK one waits for the first use).
    void makeBackend();

    engine::Engine& engine_;
    std::unique_ptr<WebViewBackend> backend_;
    std::atomic<WebViewBackend*> current_{nullptr};  // backend_, for closes from other threads
    WebKitBackend* webkit_ = nullptr;                // backend_ when it is the WebKitGTK one
    bool webkitPending_ = false;                     // the WebKitGTK backend is made on first use
    int loads_ = 0;
};

}  // namespace sdk::android
