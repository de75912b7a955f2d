#include "sdk/android/WebViewHost.h"

#include "engine/core/Engine.h"
#include "sdk/android/ScriptedWebView.h"

namespace sdk::android {

WebViewHost::WebViewHost(engine::Engine& engine) : engine_(engine) {
    const std::string choice = engine.config().getString("webview", "auto");
    if (choice != "auto" && choice != "scripted" && choice != "webkit")
        engine.log().warning("The setting webview must be auto, webkit or scripted, not \"" + choice +
                             "\"; the scripted web view is used");
    else if (choice == "webkit")
        engine.log().warning("This build has no WebKitGTK web view; the scripted web view is used");
    backend_ = std::make_unique<ScriptedWebView>(engine);
}

WebViewHost::~WebViewHost() = default;

void WebViewHost::beginFrame() {
    backend_->pump();
}

ScriptedWebView* WebViewHost::scripted() const {
    return dynamic_cast<ScriptedWebView*>(backend_.get());
}

void WebViewHost::loadWebView(const std::string& url, int pixelShift, RedirectDecision decide) {
    backend_->load(url, pixelShift, std::move(decide));
}

void WebViewHost::displayWebView() {
    backend_->display();
}

void WebViewHost::closeWebView() {
    backend_->close();
}

nlohmann::json WebViewHost::state() const {
    return backend_->state();
}

bool WebViewHost::follow(const std::string& target, std::string& error) {
    ScriptedWebView* web = scripted();
    if (!web) {
        error = std::string("the ") + backend_->name() + " web view is driven by the player, not by steps";
        return false;
    }
    // A page still arriving is waited for first.
    for (int i = 0; i < kFollowFrameLimit && web->busy(); ++i) engine_.frame();
    if (!web->follow(target, error)) return false;
    for (int i = 0; i < kFollowFrameLimit && web->busy(); ++i) engine_.frame();
    if (web->busy()) {
        error = "the navigation to \"" + target + "\" did not finish";
        return false;
    }
    engine_.frame();  // a close asked by the decision is acted on here
    return true;
}

}  // namespace sdk::android
