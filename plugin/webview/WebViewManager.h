#pragma once
// WebViewManager: the plugin root's `webView` service, the façade the rest of the system uses for
// the native web view. A load always sends pixel shift 0; the close is the variant without a
// handler. Its webViewClosed event is never raised here: the close notice that the system uses is
// the plugin root's own webViewClosed. Main thread, except closeWebView, which the more-apps
// redirect decision calls on the web view's thread (it only makes the native close call, which
// the native side takes from any thread).

#include <string>

#include "plugin/PluginEvent.h"
#include "plugin/webview/AndroidWV.h"

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::WebView {

class WebViewManager {
  public:
    explicit WebViewManager(PluginManager& root);

    void loadWebView(const std::string& webURL, WebViewCallback::Redirect redir,
                     WebViewCallback::UrlHandler handler);
    void displayWebView();
    void closeWebView();

    PluginEvent<bool> webViewClosed;

  private:
    engine::Engine& engine_;
    AndroidWV webView;
};

}  // namespace TobrelPlugin::WebView
