#pragma once
// WebViewHost: the web view of the native plugin's stand-in. It owns the backend that the setting
// `webview` chooses (auto | webkit | scripted; auto is webkit in windowed runs built with WebKitGTK,
// else scripted; webkit asks for it in any run, headless too, given a display; when GTK cannot
// start, the scripted one is used), moves it on once per frame, reports its state as the inspected value
// "webview" (backend, state none/hidden/shown, url, title, links), and follows links for automation (see
// WebViewAutomation). The native plugin's "loadWebView", "displayWebView" and "closeWebView" land here. Main
// thread only, except closeWebView (any thread).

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
class WebKitWebView;

class WebViewHost : public engine::Module {
  public:
    explicit WebViewHost(engine::Engine& engine);
    ~WebViewHost() override;

    /// Right after the web requests' poll, so that a page that arrived is read in the same frame.
    int order() const override { return -90; }
    void beginFrame() override;

    WebViewBackend& backend() { return *backend_; }
    /// The scripted backend, or null when another one is in use.
    ScriptedWebView* scripted() const;
    /// The WebKitGTK backend, or null when another one is in use (always in builds without it:
    /// TESSARO_HAVE_WEBKIT is 0 then).
    WebKitWebView* webkit() const;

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

    engine::Engine& engine_;
    std::unique_ptr<WebViewBackend> backend_;
    int loads_ = 0;
};

}  // namespace sdk::android
