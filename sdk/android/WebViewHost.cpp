#include "sdk/android/WebViewHost.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/LoadableModule.h"
#include "engine/render/Renderer.h"
#include "sdk/android/DesktopTobrelPlugin.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/android/JavaProxy.h"
#include "sdk/android/ScriptedWebView.h"
#include "sdk/android/WebKitBackend.h"

namespace sdk::android {

WebViewHost::WebViewHost(engine::Engine& engine) : engine_(engine) {
    const std::string choice = engine.config().getString("webview", "auto");
    bool wantWebKit = false;
    if (choice != "auto" && choice != "scripted" && choice != "webkit")
        engine.log().warning("The setting webview must be auto, webkit or scripted, not \"" + choice +
                             "\"; the scripted web view is used");
    else
        wantWebKit = choice == "webkit" || (choice == "auto" && !engine.headless());
#if TESSARO_HAVE_WEBKIT
    // The WebKitGTK web view is made by the first load (makeBackend): until then nothing of
    // WebKitGTK or GTK is mapped.
    webkitPending_ = wantWebKit;
#else
    if (wantWebKit && choice == "webkit")
        engine.log().warning("This build has no WebKitGTK web view; the scripted web view is used");
#endif
    if (!webkitPending_) {
        backend_ = std::make_unique<ScriptedWebView>(engine);
        current_ = backend_.get();
    }
    addJavaMethods();
}

WebViewBackend& WebViewHost::backend() {
    makeBackend();
    return *backend_;
}

void WebViewHost::makeBackend() {
    if (backend_) return;
    webkitPending_ = false;
    std::string why;
    auto module = engine::LoadableModule::open(kWebKitModuleFile, why);
    auto* make = module ? module->function<WebKitMakeFunction>(kWebKitMakeSymbol, why) : nullptr;
    if (make) {
        WebKitHost host;
        host.warning = [&log = engine_.log()](const std::string& line) { log.warning(line); };
        host.gameScreen = [&engine = engine_](int& x, int& y, int& width, int& height) {
            auto* renderer = engine.find<engine::Renderer>();
            if (!renderer || !renderer->hasWindow()) return false;
            SDL_GetWindowPosition(renderer->window(), &x, &y);
            const SDL_Rect screen = renderer->letterbox();
            x += screen.x;
            y += screen.y;
            width = screen.w;
            height = screen.h;
            return true;
        };
        std::unique_ptr<WebKitBackend> made;
        make(host, made, why);
        webkit_ = made.get();
        backend_ = std::move(made);
    }
    if (!backend_) {
        engine_.log().warning("The WebKitGTK web view cannot start (" + why +
                              "); the scripted web view is used");
        backend_ = std::make_unique<ScriptedWebView>(engine_);
    }
    current_ = backend_.get();
}

namespace {

constexpr const char* kCallbackInterface = "com.tobrel.vexel.WebViewCallback";

std::string textOf(const JavaValue& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

/// The callback's "redirectURL" as the web view's redirect decision: a null answer, an error or no
/// callback at all mean "do not navigate" only when the callback said so; without a callback the
/// navigation goes ahead.
RedirectDecision decisionOf(JavaBridge& bridge, std::shared_ptr<JavaProxy> callback) {
    if (!callback) return {};
    return [&bridge, callback](const std::string& url) -> std::string {
        JavaResult r = callback->invoke("redirectURL", {url});
        if (!r.ok()) {
            bridge.reportError(r.error);
            return {};
        }
        return textOf(r.value);
    };
}

std::shared_ptr<JavaProxy> proxyOf(const JavaValue& v) {
    const auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v);
    return p ? *p : nullptr;
}

}  // namespace

void WebViewHost::addJavaMethods() {
    JavaBridge& bridge = engine_.require<JavaBridge>();
    DesktopTobrelPlugin& plugin = bridge.tobrelPlugin();
    const JavaType callback = JavaType::Interface(kCallbackInterface);
    auto load = [this, &bridge](const JavaArgs& a) {
        ++loads_;
        loadWebView(textOf(a[0]), std::get<int>(a[1]), decisionOf(bridge, proxyOf(a[2])));
    };
    plugin.addMethod("loadWebView",
                     {{JavaType::String(), JavaType::Int(), callback}, [load](const JavaArgs& a) {
                          load(a);
                          return JavaResult::success();
                      }});
    plugin.addMethod("showBrowserView",
                     {{JavaType::String(), JavaType::Int(), callback}, [this, load](const JavaArgs& a) {
                          load(a);
                          displayWebView();
                          return JavaResult::success();
                      }});
    plugin.addMethod("displayWebView", {{}, [this](const JavaArgs&) {
                                            displayWebView();
                                            return JavaResult::success();
                                        }});
    plugin.addMethod("closeWebView", {{}, [this](const JavaArgs&) {
                                          closeWebView();
                                          return JavaResult::success();
                                      }});
    plugin.addMethod("closeBrowserView",
                     {{callback}, [this, &plugin](const JavaArgs& a) {
                          closeWebView();
                          // The answer follows the close: the main thread acts on the close at the
                          // start of its next frame, then hands the answer to the plugin's thread.
                          if (auto cb = proxyOf(a[0]))
                              engine_.post([&plugin, cb] {
                                  plugin.runOnPluginThread([cb] { cb->invoke("closeBrowserView", {1}); });
                              });
                          return JavaResult::success();
                      }});
}

WebViewHost::~WebViewHost() = default;

void WebViewHost::beginFrame() {
    if (backend_) backend_->pump();
}

ScriptedWebView* WebViewHost::scripted() const {
    return dynamic_cast<ScriptedWebView*>(backend_.get());
}

WebKitBackend* WebViewHost::webkit() const {
    return webkit_;
}

void WebViewHost::loadWebView(const std::string& url, int pixelShift, RedirectDecision decide) {
    makeBackend();
    backend_->load(url, pixelShift, std::move(decide));
}

void WebViewHost::displayWebView() {
    backend().display();
}

void WebViewHost::closeWebView() {
    // Any thread: before the first load there is nothing to close.
    if (WebViewBackend* web = current_.load()) web->close();
}

void WebViewHost::closeByUser() {
    if (backend_) backend_->closeByUser();
}

nlohmann::json WebViewHost::state() const {
    if (backend_) return backend_->state();
    // The WebKitGTK web view, before the first load has made it.
    return {{"backend", "webkit"}, {"state", "none"}, {"url", ""},
            {"loading", false},    {"title", ""},     {"links", nlohmann::json::array()},
            {"decisions", 0},      {"pixelShift", 0}};
}

bool WebViewHost::follow(const std::string& target, std::string& error) {
    if (ScriptedWebView* web = scripted()) return followIn(*web, target, error);
    if (WebKitBackend* web = webkit()) return followIn(*web, target, error);
    if (!backend_) {
        error = "no web page is loaded";
        return false;
    }
    error = std::string("the ") + backend_->name() + " web view cannot follow links for steps";
    return false;
}

template <typename Backend>
bool WebViewHost::followIn(Backend& web, const std::string& target, std::string& error) {
    // Pages come over the network: the waits are bounded by wall time (the request's own time-out
    // and a little more), with a short sleep per frame so that a headless run does not spin.
    const double limit = std::clamp(engine_.config().getDouble("web_timeout", 60.0), 1.0, 600.0) + 5.0;
    auto waitWhileBusy = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (web.busy() && std::chrono::steady_clock::now() < end) {
            engine_.frame();
            if (web.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    waitWhileBusy();  // a page still arriving first
    if (!web.follow(target, error)) return false;
    waitWhileBusy();
    if (web.busy()) {
        error = "the navigation to \"" + target + "\" did not finish";
        return false;
    }
    engine_.frame();  // a close asked by the decision is acted on here
    return true;
}

}  // namespace sdk::android
