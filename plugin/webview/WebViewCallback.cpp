#include "plugin/webview/WebViewCallback.h"

#include "engine/core/Engine.h"

namespace TobrelPlugin::WebView {

using sdk::android::JavaResult;

WebViewCallback::WebViewCallback(engine::Engine& engine, CloseHandler handler)
    : JavaProxy(kInterface), closeBrowserHandler(std::move(handler)), engine_(engine) {}

WebViewCallback::WebViewCallback(engine::Engine& engine, UrlHandler handler)
    : JavaProxy(kInterface), urlHandler(std::move(handler)), engine_(engine) {}

void WebViewCallback::closeBrowserView(int result) {
    if (closeBrowserHandler) closeBrowserHandler(result);
}

std::string WebViewCallback::redirectURL(const std::string& url) {
    const std::string line = "Redirecting to " + url;
    if (engine_.isMainThread())
        engine_.log().info(line);
    else
        engine_.post([&e = engine_, line] { e.log().info(line); });
    return redirect ? redirect(url) : std::string();
}

JavaResult WebViewCallback::invoke(const std::string& method, const sdk::android::JavaArgs& args) {
    if (method == "closeBrowserView") {
        const int* result = args.size() == 1 ? std::get_if<int>(&args[0]) : nullptr;
        if (!result)
            return JavaResult::failure("closeBrowserView takes (int), not " +
                                       sdk::android::javaArgumentsText(args));
        closeBrowserView(*result);
        return JavaResult::success();
    }
    if (method == "redirectURL") {
        const std::string* url = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
        if (!url)
            return JavaResult::failure("redirectURL takes (java.lang.String), not " +
                                       sdk::android::javaArgumentsText(args));
        std::string where = redirectURL(*url);
        if (where.empty()) return JavaResult::success();  // null: stay
        return JavaResult::success(std::move(where));
    }
    return JavaResult::failure("java.lang.NoSuchMethodError: " + std::string(kInterface) + "." + method);
}

}  // namespace TobrelPlugin::WebView
