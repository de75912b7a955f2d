// The scripted web view: a load fetches the page hidden, display shows it, each followed link asks
// the redirect decision on the web view's own thread and goes where the answer says (nowhere for an
// empty answer), a close asked from that thread ends the web view on the main thread, and pages
// are read for their title and links.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "app/ScriptDriver.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/web/LocalServers.h"
#include "sdk/android/HtmlPage.h"
#include "sdk/android/ScriptedWebView.h"
#include "sdk/android/WebViewAutomation.h"
#include "sdk/android/WebViewHost.h"
#include "support/RedirectDecider.h"
#include "support/TestEngine.h"

using namespace sdk::android;

namespace {

const char* kPage = R"(<!DOCTYPE html><html><head><title>Orbit &amp; Hop</title>
<style>body { color: red }</style><script>document.write("no")</script></head>
<body><h1>Orbit &amp; Hop</h1><p>Hop from orbit to orbit.</p>
<a class="store" href="https://play.google.com/store/apps/details?id=com.tobrel.orbithop&amp;referrer=x">Get it on Google Play</a>
<nav><a href='index.html'>More games</a> <a href=back.html>Back to <b>Tessaro</b></a></nav></body></html>)";

struct Site {
    web_test::HttpServer server{[](httplib::Server& s) {
        s.Get("/pages/orbithop.html",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(kPage, "text/html"); });
        s.Get("/pages/hostile.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<title>Hostile</title><a href=\"file:///etc/passwd\">Passwords</a>"
                "<a href=\"index.html\">Harmless</a>",
                "text/html");
        });
        s.Get("/pages/index.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<title>More games</title><a href=\"orbithop.html\">Orbit Hop</a>", "text/html");
        });
    }};
    std::string page(const std::string& name) const { return server.url("/pages/" + name); }
};

using Decider = testing_support::RedirectDecider;

struct WebKit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    WebViewHost& host = e.require<WebViewHost>();
    ScriptedWebView& web = *host.scripted();
    Site site;
    Decider decider;

    void settle() {
        for (int i = 0; i < 600 && web.busy(); ++i) {
            e.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        e.frame();
    }
    std::string stateOf() const { return host.state()["state"].get<std::string>(); }
};

TEST(ScriptedWebView, LoadsHiddenShowsOnDisplayAndReadsThePage) {
    WebKit k;
    k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
    k.settle();
    EXPECT_EQ(k.stateOf(), "hidden");
    EXPECT_TRUE(k.decider.asked.empty()) << "the first address of a load is not asked";
    const HtmlPage* page = k.web.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "Orbit & Hop");
    ASSERT_EQ(page->links.size(), 3u);
    EXPECT_EQ(page->links[0].text, "Get it on Google Play");
    EXPECT_EQ(page->links[0].url,
              "https://play.google.com/store/apps/details?id=com.tobrel.orbithop&referrer=x");
    EXPECT_EQ(page->links[1].url, k.site.page("index.html"));
    EXPECT_EQ(page->links[2].text, "Back to Tessaro");
    EXPECT_EQ(page->links[2].url, k.site.page("back.html"));
    ASSERT_EQ(page->lines.size(), 1u) << "scripts, styles, the repeated title and the links are no text";
    EXPECT_EQ(page->lines[0], "Hop from orbit to orbit.");

    k.host.displayWebView();
    k.e.frame();
    EXPECT_EQ(k.stateOf(), "shown");
    auto* overlay = k.e.find("WebView");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->findChild("Page/Link2"));
    const auto links = k.host.state()["links"];
    EXPECT_EQ(links.size(), 3u);
}

TEST(ScriptedWebView, FollowsWhereTheDecisionSaysOnTheWebViewThread) {
    WebKit k;
    k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
    k.settle();
    k.host.displayWebView();
    std::string why;
    ASSERT_TRUE(k.host.follow("More games", why)) << why;
    EXPECT_EQ(k.host.state()["url"], k.site.page("index.html"));
    EXPECT_EQ(k.host.state()["title"], "More games");
    ASSERT_EQ(k.decider.asked.size(), 1u);
    EXPECT_EQ(k.decider.asked[0], k.site.page("index.html"));
    EXPECT_NE(k.decider.threads[0], std::this_thread::get_id());

    // An empty answer: the page stays; another address: it goes there instead.
    k.decider.answer = [](const std::string&) { return std::string(); };
    ASSERT_TRUE(k.host.follow("Orbit Hop", why)) << why;
    EXPECT_EQ(k.host.state()["url"], k.site.page("index.html"));
    k.decider.answer = [&](const std::string&) { return k.site.page("orbithop.html"); };
    ASSERT_TRUE(k.host.follow(k.site.page("orbithop.html"), why)) << why;
    EXPECT_EQ(k.host.state()["title"], "Orbit & Hop");
    EXPECT_EQ(k.web.decisionsAsked(), 3);
}

TEST(ScriptedWebView, ADecisionThatClosesEndsTheWebViewOnTheMainThread) {
    WebKit k;
    k.decider.answer = [&](const std::string& u) {
        if (u.find("back") == std::string::npos) return u;
        k.host.closeWebView();  // from the web view's thread, as a redirect decision does
        return std::string();
    };
    k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
    k.settle();
    k.host.displayWebView();
    std::string why;
    ASSERT_TRUE(k.host.follow("Back to Tessaro", why)) << why;
    EXPECT_EQ(k.stateOf(), "none");
    auto* overlay = k.e.findIncludingInactive("WebView");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getComponent<engine::Canvas>()->sortingLayerName(), "Hidden");
    EXPECT_FALSE(k.host.follow("More games", why));
    EXPECT_NE(why.find("no page"), std::string::npos) << why;
}

TEST(ScriptedWebView, ANewLoadReplacesThePageAndTheDecision) {
    WebKit k;
    Decider second;
    k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
    k.settle();
    k.host.loadWebView(k.site.page("index.html"), 0, second.decision());
    k.settle();
    EXPECT_EQ(k.stateOf(), "hidden");
    std::string why;
    ASSERT_TRUE(k.host.follow("Orbit Hop", why)) << why;
    EXPECT_TRUE(k.decider.asked.empty());
    EXPECT_EQ(second.asked.size(), 1u);
}

TEST(ScriptedWebView, DriverStepsAndPrintedState) {
    WebKit k;
    tessaro::app::ScriptDriver driver(k.e);
    AddWebViewAutomation(k.e, driver);
    std::string failure;
    EXPECT_EQ(driver.run(nlohmann::json::parse(R"([{"webview": {"follow": "More games"}}])"), failure), 1);
    EXPECT_NE(failure.find("no page"), std::string::npos) << failure;
    k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
    k.settle();
    EXPECT_EQ(driver.run(nlohmann::json::parse(R"([{"webview": {"follow": "Nowhere"}}])"), failure), 1);
    EXPECT_NE(failure.find("\"More games\""), std::string::npos) << "the error lists the links: " << failure;
    for (const char* bad :
         {R"([{"webview": 42}])", R"([{"webview": {"follow": ""}}])", R"([{"webview": "open"}])"})
        EXPECT_EQ(driver.run(nlohmann::json::parse(bad), failure), 1) << bad;
    EXPECT_EQ(driver.run(nlohmann::json::parse(R"([{"webview": {"follow": "more games"}}])"), failure), 0)
        << failure;
    nlohmann::json state = driver.state();
    EXPECT_EQ(state["webview"]["title"], "More games");
    EXPECT_EQ(state["webview"]["links"][0]["text"], "Orbit Hop");
    EXPECT_EQ(driver.run(nlohmann::json::parse(R"([{"webview": "close"}])"), failure), 0) << failure;
    EXPECT_EQ(driver.state()["webview"]["state"], "none");
}

TEST(ScriptedWebView, APageThatDoesNotLoadShowsWhy) {
    WebKit k;
    k.host.loadWebView(k.site.page("missing.html"), 0, k.decider.decision());
    k.settle();
    k.host.displayWebView();
    k.e.frame();
    EXPECT_EQ(k.stateOf(), "shown");
    EXPECT_NE(k.host.state()["error"].get<std::string>().find("404"), std::string::npos);
    EXPECT_EQ(k.host.state()["links"].size(), 0u);
}

TEST(ScriptedWebView, TheCloseKeyOfTheBarEndsAShownPageLoadedOrNot) {
    // A page that fails has no links to leave by: the bar's close key is the way out, as the
    // phone's back key is.
    for (const char* name : {"orbithop.html", "missing.html"}) {
        WebKit k;
        k.host.loadWebView(k.site.page(name), 0, k.decider.decision());
        k.settle();
        k.host.displayWebView();
        k.e.frame();
        ASSERT_EQ(k.stateOf(), "shown") << name;
        std::string why;
        ASSERT_TRUE(k.e.require<engine::Input>().tapObject("WebView/Page/Bar/Close", why)) << why;
        for (int i = 0; i < 2000 && k.stateOf() != "none"; ++i) {
            k.e.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(k.stateOf(), "none") << name;
        // The page's owner hears of the close as of a "back" link, on the web view's thread.
        ASSERT_EQ(k.decider.count(), 1u) << name;
        EXPECT_EQ(k.decider.asked[0], k.site.page("back")) << name;
        EXPECT_NE(k.decider.threads[0], std::this_thread::get_id());
    }
}

TEST(ScriptedWebView, ThePersonsCloseEndsTheWebViewWhateverTheDecisionAnswers) {
    // A decision that lets "back" go ahead, one that stays, and one that closes itself: the web
    // view ends each time, once.
    struct Case {
        const char* name;
        std::function<std::string(WebKit&, const std::string&)> answer;
    };
    for (const Case& c : {Case{"goes ahead", [](WebKit&, const std::string&u) { return u; }},
                          Case{"stays", [](WebKit&, const std::string&) { return std::string(); }},
                          Case{"closes", [](WebKit&k, const std::string&) {
                                   k.host.closeWebView();
                                   return std::string();
                               }}}) {
        WebKit k;
        k.decider.answer = [&](const std::string& u) { return c.answer(k, u); };
        k.host.loadWebView(k.site.page("orbithop.html"), 0, k.decider.decision());
        k.settle();
        k.host.displayWebView();
        k.host.closeByUser();
        k.settle();
        EXPECT_EQ(k.stateOf(), "none") << c.name;
        EXPECT_EQ(k.decider.count(), 1u) << c.name;
        // A later load works as before.
        k.host.loadWebView(k.site.page("index.html"), 0, k.decider.decision());
        k.settle();
        EXPECT_EQ(k.stateOf(), "hidden") << c.name;
    }
}

TEST(ScriptedWebView, APageNavigatesToWebPagesOnlyAndNeverReadsTheDevicesFiles) {
    // A link to a file, and a decision that answers with one: neither is read into the page.
    struct Case {
        const char* link;
        std::function<std::string(const std::string&)> answer;
    };
    for (const Case& c :
         {Case{"Passwords", [](const std::string& u) { return u; }},
          Case{"Harmless", [](const std::string&) { return std::string("file:///etc/passwd"); }},
          Case{"Harmless", [](const std::string&) { return std::string("FILE:///etc/hostname"); }}}) {
        WebKit k;
        k.decider.answer = c.answer;
        k.host.loadWebView(k.site.page("hostile.html"), 0, k.decider.decision());
        k.settle();
        k.host.displayWebView();
        std::string why;
        ASSERT_TRUE(k.host.follow(c.link, why)) << why;
        EXPECT_EQ(k.decider.count(), 1u) << "the decision is still asked";
        EXPECT_EQ(k.host.state()["url"], k.site.page("hostile.html")) << c.link;
        EXPECT_EQ(k.host.state()["title"], "Hostile");
        for (const auto& line : k.e.log().lines())
            EXPECT_EQ(line.text.find("root:"), std::string::npos) << line.text;
        EXPECT_TRUE(k.e.log().contains("is not a web page; handed to the system"));
        EXPECT_TRUE(k.e.log().contains("Refused to open")) << "the system's opener refuses files";
    }
}

TEST(HtmlPage, EntitiesAndOddMarkup) {
    EXPECT_EQ(decodeEntities("a &lt;b&gt; &amp;amp; &#39;c&#x27; &unknown; & &#xZZ;"),
              "a <b> &amp; 'c' &unknown; & &#xZZ;");
    auto p = HtmlPage::Parse(
        "<A HREF=\"x.html\">X</A><a name=top>no href</a><a href=\"y.html\">Y<!-- <a href=z> --></a>"
        "<a href=\"unclosed.html\">U",
        "http://h/d/p.html");
    ASSERT_EQ(p.links.size(), 2u);
    EXPECT_EQ(p.links[0].url, "http://h/d/x.html");
    EXPECT_EQ(p.links[1].text, "Y");
    EXPECT_EQ(p.find("x.html"), &p.links[0]);
    EXPECT_EQ(p.find("y"), &p.links[1]);
    EXPECT_EQ(p.find("z"), nullptr);
    auto q = HtmlPage::Parse("<SCRIPT>a</b></Script><a href=\"k.html\">K</a><style>x", "http://h/");
    ASSERT_EQ(q.links.size(), 1u) << "script and style end tags match whatever their case";
    EXPECT_EQ(q.links[0].url, "http://h/k.html");
}

}  // namespace
