#pragma once
// AndroidWV: one operation per Java method of the native plugin's web view, sent to the plugin
// singleton (NativePluginManager). Each operation that sends a callback makes a new
// WebViewCallback for that call. Bridge errors are reported by the bridge and returned. Main thread.

#include <functional>
#include <string>

#include "plugin/webview/WebViewCallback.h"
#include "sdk/android/JavaValue.h"

namespace engine {
class Engine;
}
namespace sdk::android {
class JavaBridge;
}

namespace TobrelPlugin::WebView {

class AndroidWV {
  public:
    /// Made on the main thread (the bridge is looked up once here, so that the close from the web
    /// view's thread touches no engine tables).
    explicit AndroidWV(engine::Engine& engine);

    sdk::android::JavaResult openWebView(const std::string& webURL, int pixelScale,
                                         WebViewCallback::Redirect redir,
                                         WebViewCallback::UrlHandler handler);
    sdk::android::JavaResult loadWebView(const std::string& url, int pixelShift,
                                         WebViewCallback::Redirect redir,
                                         WebViewCallback::UrlHandler handler);
    sdk::android::JavaResult displayWebView();
    sdk::android::JavaResult closeWebView();
    sdk::android::JavaResult closeWebView(WebViewCallback::CloseHandler closeBrowserHandler);

  private:
    sdk::android::JavaResult call(const std::string& method, const sdk::android::JavaArgs& args);
    engine::Engine& engine_;
    sdk::android::JavaBridge& bridge_;
};

}  // namespace TobrelPlugin::WebView
