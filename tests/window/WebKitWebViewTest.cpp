// The WebKitGTK web view in a real window (run under Xvfb by ctest): a load stays hidden until display
// shows the window with the page drawn in it; every navigation the page starts (a click on a link,
// its own script setting the location) asks the redirect decision on the GTK thread and goes where
// the answer says (nowhere for an empty one); a decision's close ends it.
// Runs only in builds with WebKitGTK.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/render/Texture.h"
#include "engine/web/LocalServers.h"
#include "sdk/android/WebKitBackend.h"
#include "sdk/android/WebViewHost.h"
#include "support/RedirectDecider.h"
#include "support/TestEngine.h"

using namespace sdk::android;

namespace {

#if TESSARO_HAVE_WEBKIT

const char* kStart = R"(<!DOCTYPE html><html><head><title>Start page</title>
<style>html, body { margin: 0; height: 100%; background: rgb(40, 170, 100); }</style></head>
<body><a href="next.html">Next page</a> <a href="other.html">Other page</a></body></html>)";

// A page that leaves by its own script, as soon as it has loaded.
const char* kLeaving = R"html(<!DOCTYPE html><html><head><title>Leaving</title></head>
<body onload="setTimeout(() => { location.href = 'next.html'; }, 20)">Leaving</body></html>)html";

struct Site {
    web_test::HttpServer server{[](httplib::Server& s) {
        s.Get("/start.html",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(kStart, "text/html"); });
        s.Get("/leaving.html",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(kLeaving, "text/html"); });
        for (const char* name : {"next", "other"})
            s.Get(std::string("/") + name + ".html", [name](const httplib::Request&, httplib::Response& r) {
                r.set_content(std::string("<title>") + name + "</title><a href=\"start.html\">Start</a>",
                              "text/html");
            });
    }};
    std::string page(const std::string& name) const { return server.url("/" + name); }
};

using Decider = testing_support::RedirectDecider;

class WebKitWebViewTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "these tests need an X display (ctest runs them under Xvfb)";
        te = std::make_unique<testing_support::TestEngine>();
        e().config().set("webview", "webkit");
        host = &e().require<WebViewHost>();
        host->backend();  // made now (else by the first load)
        web = host->webkit();
        ASSERT_TRUE(web) << "the webkit backend did not start: " << host->state().dump();
    }
    engine::Engine& e() { return **te; }
    std::string stateOf() const { return host->state()["state"].get<std::string>(); }
    /// Runs frames until `done` holds, at most `seconds` of wall time.
    bool until(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            e().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool loaded(const std::string& title) {
        return until([&] { return !web->busy() && host->state()["title"] == title; });
    }

    std::unique_ptr<testing_support::TestEngine> te;
    WebViewHost* host = nullptr;
    WebKitBackend* web = nullptr;
    Site site;
    Decider decider;
};

TEST_F(WebKitWebViewTest, LoadsHiddenThenDisplayShowsThePageInItsWindow) {
    host->loadWebView(site.page("start.html"), 0, decider.decision());
    ASSERT_TRUE(loaded("Start page")) << host->state().dump();
    EXPECT_EQ(stateOf(), "hidden");
    EXPECT_EQ(decider.count(), 0u) << "the first address of a load is not asked";
    std::string why;
    EXPECT_FALSE(web->savePicture(te->dir.path() / "hidden.png", why)) << "a hidden window has no picture";
    ASSERT_TRUE(until([&] { return host->state()["links"].size() == 2; })) << host->state().dump();
    EXPECT_EQ(host->state()["links"][0]["text"], "Next page");
    EXPECT_EQ(host->state()["links"][0]["url"], site.page("next.html"));

    host->displayWebView();
    e().frame();
    EXPECT_EQ(stateOf(), "shown");
    // The window maps and WebKit paints it a little later: read the screen until the page's colour
    // fills the middle of the window.
    const auto picture = te->dir.path() / "shown.png";
    engine::Color middle;
    const bool painted = until(
        [&] {
            if (!web->savePicture(picture, why)) return false;
            auto t = engine::Texture::fromFile(picture);
            if (!t || t->width() < 100) return false;
            middle = t->getPixel(t->width() / 2, t->height() * 3 / 4);
            return middle.r < 0.25f && middle.g > 0.6f && middle.b > 0.3f && middle.b < 0.5f;
        },
        15);
    EXPECT_TRUE(painted) << why << "; middle pixel " << middle.r << " " << middle.g << " " << middle.b;
    if (const char* keep = std::getenv("TESSARO_KEEP_PICTURES")) {
        std::error_code ignored;
        std::filesystem::copy_file(picture, std::filesystem::path(keep) / "webkit-shown.png",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
}

TEST_F(WebKitWebViewTest, EveryNavigationOfThePageAsksTheDecisionOnTheGtkThread) {
    std::string why;
    const std::thread::id gtk = web->gtkThread();
    struct Case {
        const char* name;
        const char* page;    // loaded first
        const char* follow;  // a link the page clicks; null: the page leaves by its own script
        std::function<std::string(const Site&, const std::string&)> answer;
        const char* lands;  // the page shown afterwards
    };
    const Case cases[] = {
        {"a click followed as asked", "start.html", "Next page",
         [](const Site&, const std::string& u) { return u; }, "next"},
        {"a click refused by an empty answer", "start.html", "Next page",
         [](const Site&, const std::string&) { return std::string(); }, "Start page"},
        {"a click sent somewhere else", "start.html", "Next page",
         [](const Site& s, const std::string&) { return s.page("other.html"); }, "other"},
        {"the page's own script followed", "leaving.html", nullptr,
         [](const Site&, const std::string& u) { return u; }, "next"},
        {"the page's own script refused", "leaving.html", nullptr,
         [](const Site&, const std::string&) { return std::string(); }, "Leaving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decider d;
        d.answer = [&](const std::string& u) { return c.answer(site, u); };
        host->loadWebView(site.page(c.page), 0, d.decision());
        host->displayWebView();
        if (c.follow) {
            ASSERT_TRUE(loaded(c.page == std::string("start.html") ? "Start page" : "Leaving"));
            ASSERT_TRUE(host->follow(c.follow, why)) << why;
        } else {
            ASSERT_TRUE(until([&] { return d.count() == 1; })) << "the page's script did not navigate";
        }
        ASSERT_TRUE(loaded(c.lands)) << host->state().dump();
        // Let a navigation that was wrongly let through arrive before the page is judged.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        e().frame();
        EXPECT_EQ(host->state()["title"], c.lands);
        std::lock_guard lock(d.m);
        ASSERT_EQ(d.asked.size(), 1u) << "one question per navigation; an answer's own address is not asked";
        EXPECT_EQ(d.asked[0], site.page("next.html"));
        EXPECT_EQ(d.threads[0], gtk) << "decided on the web view's own thread";
        EXPECT_NE(d.threads[0], std::this_thread::get_id());
    }
    EXPECT_EQ(web->decisionsAsked(), 5);
}

TEST_F(WebKitWebViewTest, ADecisionThatClosesEndsTheWebViewAndANewLoadStartsAfresh) {
    decider.answer = [&](const std::string&) {
        host->closeWebView();  // from the GTK thread, as the more-apps "back" rule does
        return std::string();
    };
    host->loadWebView(site.page("start.html"), 0, decider.decision());
    host->displayWebView();
    ASSERT_TRUE(loaded("Start page"));
    std::string why;
    ASSERT_TRUE(host->follow("Other page", why)) << why;
    EXPECT_EQ(stateOf(), "none");
    EXPECT_FALSE(host->follow("Next page", why));
    EXPECT_NE(why.find("no page"), std::string::npos) << why;

    // A new load after a close works as the first did.
    decider.answer = [](const std::string& u) { return u; };
    host->loadWebView(site.page("start.html"), 0, decider.decision());
    ASSERT_TRUE(loaded("Start page")) << host->state().dump();
    EXPECT_EQ(stateOf(), "hidden");
}

#else

TEST(WebKitWebViewTest, NeedsWebKitGtk) {
    GTEST_SKIP() << "built without WebKitGTK (webkit2gtk-4.1)";
}

#endif

}  // namespace
