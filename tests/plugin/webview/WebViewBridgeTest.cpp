// The web view through the Java bridge: the façade's handles made once, loads with pixel shift 0
// and a new callback each, answered through the latest one; "redirectURL" logs before the decision
// and runs on the web view's own thread; the close callback's result comes back through the proxy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/web/LocalServers.h"
#include "plugin/PluginFixture.h"
#include "plugin/webview/AndroidWV.h"
#include "plugin/webview/WebViewCallback.h"
#include "plugin/webview/WebViewManager.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/android/ScriptedWebView.h"
#include "sdk/android/WebViewHost.h"

using namespace TobrelPlugin;
using WebView::WebViewCallback;

namespace {

struct Kit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    web_test::HttpServer site{[](httplib::Server& s) {
        s.Get("/a.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>A</title><a href=\"b.html\">to B</a><a href=\"back\">Back</a>",
                          "text/html");
        });
        s.Get("/b.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>B</title><a href=\"a.html\">to A</a>", "text/html");
        });
    }};
    PluginManager& root = plugin_test::bootRoot(e);
    WebView::WebViewManager& web = *root.webView();
    sdk::android::WebViewHost& host = e.require<sdk::android::WebViewHost>();
    std::shared_ptr<sdk::android::JavaClass> pluginClass =
        e.require<sdk::android::JavaBridge>().findClass("com.tobrel.vexel.TobrelPlugin");

    void settle() {
        plugin_test::framesUntil(e, [&] { return !host.scripted()->busy(); });
        e.frame();
    }
    int logIndex(const std::string& text) {
        const auto& lines = e.log().lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return static_cast<int>(i);
        return -1;
    }
};

TEST(WebViewBridge, HandlesAreMadeOnceAndLoadsSendPixelShiftZero) {
    Kit k;
    ASSERT_TRUE(k.pluginClass);
    const int gets = k.pluginClass->staticCallCount("getInstance");
    const int sets = k.pluginClass->staticSetCount("mainActivity");
    for (int i = 0; i < 3; ++i) {
        k.web.loadWebView(k.site.url("/a.html"), {}, {});
        k.web.displayWebView();
        k.web.closeWebView();
        k.e.frame();
    }
    EXPECT_EQ(k.pluginClass->staticCallCount("getInstance"), gets + 1);
    EXPECT_EQ(k.pluginClass->staticSetCount("mainActivity"), sets + 1);
    EXPECT_EQ(k.host.loads(), 3);
    EXPECT_EQ(k.host.state()["pixelShift"], 0);
}

TEST(WebViewBridge, NavigationsAskTheLatestLoadsDecisionOnTheWebViewThreadAfterTheLogLine) {
    Kit k;
    std::atomic<int> first{0};
    k.web.loadWebView(k.site.url("/a.html"),
                      [&](const std::string& u) {
                          ++first;
                          return u;
                      },
                      {});
    k.settle();
    std::mutex m;
    std::vector<std::string> asked;
    std::atomic<bool> offMain{true};
    k.web.loadWebView(
        k.site.url("/a.html"),
        [&](const std::string& u) {
            if (k.e.isMainThread()) offMain = false;
            k.e.post([&e = k.e, u] { e.log().info("decided " + u); });
            std::lock_guard lock(m);
            asked.push_back(u);
            return u;
        },
        [](std::string) {});
    k.settle();
    k.web.displayWebView();
    std::string why;
    ASSERT_TRUE(k.host.follow("to B", why)) << why;
    EXPECT_EQ(first.load(), 0) << "the earlier load's callback is not asked";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(offMain.load());
    const std::string b = k.site.url("/b.html");
    EXPECT_EQ(k.host.state()["url"], b);
    const int logged = k.logIndex("Redirecting to " + b), decided = k.logIndex("decided " + b);
    ASSERT_GE(logged, 0);
    EXPECT_LT(logged, decided) << "the line comes before the decision's own work";
}

TEST(WebViewBridge, AnEmptyDecisionStaysAndAClosingOneEnds) {
    Kit k;
    k.web.loadWebView(
        k.site.url("/a.html"),
        [&](const std::string& u) -> std::string {
            if (u.find("back") != std::string::npos) {
                k.web.closeWebView();  // from the web view's thread, as the more-apps decision does
                return {};
            }
            return {};
        },
        {});
    k.settle();
    k.web.displayWebView();
    std::string why;
    ASSERT_TRUE(k.host.follow("to B", why)) << why;
    EXPECT_EQ(k.host.state()["title"], "A");
    EXPECT_EQ(k.host.state()["state"], "shown");
    ASSERT_TRUE(k.host.follow("Back", why)) << why;
    EXPECT_EQ(k.host.state()["state"], "none");
}

TEST(WebViewBridge, CallbackOperations) {
    Kit k;
    int closedWith = -1;
    WebViewCallback closing(k.e, WebViewCallback::CloseHandler([&](int r) { closedWith = r; }));
    EXPECT_TRUE(closing.invoke("closeBrowserView", {7}).ok());
    EXPECT_EQ(closedWith, 7);
    auto noRedirect = closing.invoke("redirectURL", {std::string("http://x/back")});
    EXPECT_TRUE(noRedirect.ok());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(noRedirect.value)) << "no redirect function: null";
    EXPECT_TRUE(k.e.log().contains("Redirecting to http://x/back"));

    int urlCalls = 0;
    WebViewCallback loading(k.e, WebViewCallback::UrlHandler([&](std::string) { ++urlCalls; }));
    const std::size_t lines = k.e.log().lines().size();
    EXPECT_TRUE(loading.invoke("closeBrowserView", {1}).ok()) << "without a close handler: nothing";
    EXPECT_EQ(urlCalls, 0) << "the page handler is no close handler";
    EXPECT_EQ(closedWith, 7) << "nor is another callback's";
    EXPECT_EQ(k.e.log().lines().size(), lines) << "nothing logged";
    loading.redirect = [](const std::string& u) { return u + "#seen"; };
    auto r = loading.invoke("redirectURL", {std::string("http://x/a")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::get<std::string>(r.value), "http://x/a#seen");
    EXPECT_FALSE(loading.invoke("redirectURL", {3}).ok());
    EXPECT_FALSE(loading.invoke("onButtonTapped", {std::string("OK")}).ok());
}

TEST(WebViewBridge, OpenAndCloseWithAHandlerThroughAndroidWV) {
    Kit k;
    WebView::AndroidWV wv(k.e);
    ASSERT_TRUE(wv.openWebView(k.site.url("/b.html"), 2, [](const std::string& u) { return u; }, {}).ok());
    k.settle();
    EXPECT_EQ(k.host.state()["state"], "shown");
    EXPECT_EQ(k.host.state()["pixelShift"], 2);
    std::atomic<int> result{-1};
    std::atomic<bool> onMain{true};
    ASSERT_TRUE(wv.closeWebView(WebViewCallback::CloseHandler([&](int r) {
                      onMain = k.e.isMainThread();
                      result = r;
                  }))
                    .ok());
    // The view closes in the main thread's next frame; the answer may not come before it, however
    // quick the plugin's thread is.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result.load(), -1) << "answered before the close took effect";
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return result.load() >= 0; }));
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(onMain.load()) << "the plugin answers from its own thread";
    EXPECT_EQ(k.host.state()["state"], "none");
}

}  // namespace
