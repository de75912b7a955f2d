#pragma once
// WebViewCallback: the proxy through which the native plugin's web view calls back, implementing
// the Java interface com.tobrel.vexel.WebViewCallback:
//   "closeBrowserView"(int result)  -> closeBrowserHandler(result), when one is set
//   "redirectURL"(String url)       -> writes "Redirecting to <url>" to the log, then returns
//                                      redirect(url): where the navigation goes; null (empty)
//                                      means it does not navigate
// The native side calls from a thread of its own; the proxy passes the call straight on, so
// `redirect` must touch no scene objects. The log line from another thread is posted to the
// main thread (ahead of anything the decision posts).

#include <functional>
#include <string>

#include "sdk/android/JavaProxy.h"

namespace engine {
class Engine;
}

namespace TobrelPlugin::WebView {

class WebViewCallback : public sdk::android::JavaProxy {
  public:
    static constexpr const char* kInterface = "com.tobrel.vexel.WebViewCallback";
    using CloseHandler = std::function<void(int)>;
    using UrlHandler = std::function<void(std::string)>;
    using Redirect = std::function<std::string(const std::string&)>;

    WebViewCallback(engine::Engine& engine, CloseHandler handler);
    WebViewCallback(engine::Engine& engine, UrlHandler handler);

    CloseHandler closeBrowserHandler;
    /// Stored; neither callback operation calls it.
    UrlHandler urlHandler;
    /// Set by the sender after construction; empty on callbacks made for closing.
    Redirect redirect;

    void closeBrowserView(int result);
    std::string redirectURL(const std::string& url);

    sdk::android::JavaResult invoke(const std::string& method, const sdk::android::JavaArgs& args) override;

  private:
    engine::Engine& engine_;
};

}  // namespace TobrelPlugin::WebView
