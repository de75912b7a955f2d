#include "plugin/webview/AndroidWV.h"

#include <memory>

#include "engine/core/Engine.h"
#include "plugin/webview/NativePluginManager.h"
#include "sdk/android/JavaBridge.h"

namespace TobrelPlugin::WebView {

using sdk::android::JavaResult;

AndroidWV::AndroidWV(engine::Engine& engine)
    : engine_(engine), bridge_(engine.require<sdk::android::JavaBridge>()) {}

JavaResult AndroidWV::call(const std::string& method, const sdk::android::JavaArgs& args) {
    auto plugin = NativePluginManager::PluginInstance(engine_);
    if (!plugin)
        return JavaResult::failure(std::string("no ") + NativePluginManager::pluginName + " instance");
    JavaResult r = plugin->call(method, args);
    if (!r.ok()) bridge_.reportError(r.error);
    return r;
}

JavaResult AndroidWV::openWebView(const std::string& webURL, int pixelScale, WebViewCallback::Redirect redir,
                                  WebViewCallback::UrlHandler handler) {
    auto callback = std::make_shared<WebViewCallback>(engine_, std::move(handler));
    callback->redirect = std::move(redir);
    return call("showBrowserView", {webURL, pixelScale, std::shared_ptr<sdk::android::JavaProxy>(callback)});
}

JavaResult AndroidWV::loadWebView(const std::string& url, int pixelShift, WebViewCallback::Redirect redir,
                                  WebViewCallback::UrlHandler handler) {
    auto callback = std::make_shared<WebViewCallback>(engine_, std::move(handler));
    callback->redirect = std::move(redir);
    return call("loadWebView", {url, pixelShift, std::shared_ptr<sdk::android::JavaProxy>(callback)});
}

JavaResult AndroidWV::displayWebView() {
    return call("displayWebView", {});
}

JavaResult AndroidWV::closeWebView() {
    return call("closeWebView", {});
}

JavaResult AndroidWV::closeWebView(WebViewCallback::CloseHandler closeBrowserHandler) {
    auto callback = std::make_shared<WebViewCallback>(engine_, std::move(closeBrowserHandler));
    return call("closeBrowserView", {std::shared_ptr<sdk::android::JavaProxy>(callback)});
}

}  // namespace TobrelPlugin::WebView
