// The web view façade over the WebKitGTK backend, in a real window (run under Xvfb by ctest): opened
// through AndroidWV, a link of the page asks "redirectURL" (its log line on the main thread), and
// closing with a handler ends the window and answers through the close callback exactly once, from
// the native plugin's thread. Runs only in builds with WebKitGTK.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/web/LocalServers.h"
#include "plugin/PluginFixture.h"
#include "plugin/webview/AndroidWV.h"
#include "plugin/webview/WebViewCallback.h"
#include "sdk/android/WebKitBackend.h"
#include "sdk/android/WebViewHost.h"
#include "support/LoadedLibraries.h"

using namespace TobrelPlugin;
using WebView::WebViewCallback;

namespace {

#if TESSARO_HAVE_WEBKIT

/// Page A, titled "A", whose one link "to B" (with the given attributes) leads to page B.
std::function<void(httplib::Server&)> pagesAToB(const std::string& linkAttributes) {
    return [linkAttributes](httplib::Server& s) {
        s.Get("/a.html", [linkAttributes](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>A</title><a href=\"b.html\"" + linkAttributes + ">to B</a>", "text/html");
        });
        s.Get("/b.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>B</title>", "text/html");
        });
    };
}

/// Whether page A has loaded in the WebKit web view and the view is idle.
bool onPageA(engine::Engine& e, sdk::android::WebViewHost& host) {
    return plugin_test::framesUntil(e,
                                    [&] { return host.state()["title"] == "A" && !host.webkit()->busy(); });
}

TEST(WebKitBridge, OpenFollowAndCloseWithItsCallbackOnce) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "these tests need an X display (ctest runs them under Xvfb)";
    std::string why;
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    web_test::HttpServer site{pagesAToB("")};
    e.config().set("webview", "webkit");
    plugin_test::bootRoot(e);
    auto& host = e.require<sdk::android::WebViewHost>();
    EXPECT_EQ(host.state()["backend"], "webkit");
    EXPECT_EQ(host.state()["state"], "none");

    WebView::AndroidWV wv(e);
    ASSERT_TRUE(wv.openWebView(site.url("/a.html"), 0, [](const std::string& u) { return u; }, {}).ok());
    ASSERT_TRUE(host.webkit()) << "the webkit backend did not start";
    // Made from the web view module, which brought WebKitGTK with it.
    const auto mapped = testing_support::mappedLibraries();
    EXPECT_FALSE(testing_support::withPrefix(mapped, {"tessaro-webkit.so"}).empty());
    EXPECT_FALSE(testing_support::withPrefix(mapped, {"libwebkit2gtk"}).empty());
    ASSERT_TRUE(onPageA(e, host)) << host.state().dump();
    EXPECT_EQ(host.state()["state"], "shown");
    ASSERT_TRUE(host.follow("to B", why)) << why;
    EXPECT_EQ(host.state()["title"], "B");
    EXPECT_TRUE(e.log().contains("Redirecting to " + site.url("/b.html")));

    std::atomic<int> calls{0}, result{-1};
    std::atomic<bool> onMain{false};
    ASSERT_TRUE(wv.closeWebView(WebViewCallback::CloseHandler([&](int r) {
                      onMain = e.isMainThread();
                      result = r;
                      ++calls;
                  }))
                    .ok());
    ASSERT_TRUE(plugin_test::framesUntil(e, [&] { return calls.load() > 0; }));
    for (int i = 0; i < 10; ++i) e.frame();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(onMain.load()) << "the plugin answers from its own thread";
    EXPECT_EQ(host.state()["state"], "none");
}

TEST(WebKitBridge, ThePersonsCloseOfTheWindowReachesTheDecisionAsBack) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "these tests need an X display (ctest runs them under Xvfb)";
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    web_test::HttpServer site{[](httplib::Server& s) {
        s.Get("/pages/a.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>A</title>", "text/html");
        });
    }};
    e.config().set("webview", "webkit");
    plugin_test::bootRoot(e);
    auto& host = e.require<sdk::android::WebViewHost>();
    std::mutex m;
    std::vector<std::string> asked;
    WebView::AndroidWV wv(e);
    ASSERT_TRUE(wv.openWebView(site.url("/pages/a.html"), 0,
                               [&](const std::string& u) {
                                   std::lock_guard lock(m);
                                   asked.push_back(u);
                                   return u;
                               },
                               {})
                    .ok());
    ASSERT_TRUE(host.webkit()) << "the webkit backend did not start";
    ASSERT_TRUE(onPageA(e, host)) << host.state().dump();
    host.closeByUser();
    ASSERT_TRUE(plugin_test::framesUntil(e, [&] { return host.state()["state"] == "none"; }))
        << host.state().dump();
    std::lock_guard lock(m);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], site.url("/pages/back"));
}

// A link whose own click handler keeps the page busy for longer than a follow waits for a
// navigation to reach the decision (as a loaded machine may): the follow still ends on the new
// page, its wait starting once the click has run rather than when it was asked for.
TEST(WebKitBridge, AFollowWaitsForASlowClickToNavigate) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "these tests need an X display (ctest runs them under Xvfb)";
    std::string why;
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    web_test::HttpServer site{
        pagesAToB(" onclick=\"const t = Date.now(); while (Date.now() - t < 3000) {}\"")};
    e.config().set("webview", "webkit");
    plugin_test::bootRoot(e);
    auto& host = e.require<sdk::android::WebViewHost>();
    WebView::AndroidWV wv(e);
    ASSERT_TRUE(wv.openWebView(site.url("/a.html"), 0, [](const std::string& u) { return u; }, {}).ok());
    ASSERT_TRUE(host.webkit()) << "the webkit backend did not start";
    ASSERT_TRUE(onPageA(e, host)) << host.state().dump();
    ASSERT_TRUE(host.follow("to B", why)) << why;
    EXPECT_EQ(host.state()["title"], "B") << host.state().dump();
}

#else

TEST(WebKitBridge, NeedsWebKitGtk) {
    GTEST_SKIP() << "built without WebKitGTK (webkit2gtk-4.1)";
}

#endif

}  // namespace
