#include "plugin/webview/WebViewManager.h"

#include "plugin/PluginManager.h"

namespace TobrelPlugin::WebView {

WebViewManager::WebViewManager(PluginManager& root) : engine_(root.engine()), webView(root.engine()) {}

void WebViewManager::loadWebView(const std::string& webURL, WebViewCallback::Redirect redir,
                                 WebViewCallback::UrlHandler handler) {
    webView.loadWebView(webURL, 0, std::move(redir), std::move(handler));
}

void WebViewManager::displayWebView() {
    webView.displayWebView();
}

void WebViewManager::closeWebView() {
    webView.closeWebView();
}

}  // namespace TobrelPlugin::WebView
