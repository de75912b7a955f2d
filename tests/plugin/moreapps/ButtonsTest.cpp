// The more-apps buttons on a home scene of the test's own, against a local storage server: the
// corner thumbnail only after "FirstOpen", its corner and square, its preloaded page, the tap that
// moves "index" on, a "back" that closes, a store link that closes, shows the next thumbnail and
// opens the store after the parental check; and the bottom strip's layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "app/ScriptDriver.h"
#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/LocalServers.h"
#include "plugin/PluginFixture.h"
#include "plugin/moreapps/MoreApps.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/android/ScriptedWebView.h"
#include "sdk/android/WebViewAutomation.h"
#include "sdk/android/WebViewHost.h"

using namespace TobrelPlugin;
using MoreApps::MoreAppsThumb;
namespace fs = std::filesystem;

namespace {

// A failed read is not reported here, so the path has to name a file that exists in the source
// tree.
std::string slurp(const fs::path& p) {
    std::string s;
    engine::readFile(p, s);
    return s;
}

const fs::path kSite = fs::path(TESSARO_SOURCE_DIR) / "assets" / "dev-server" / "moreapps";

// Everything one test needs: an engine, a storage server on this machine and a file that collects
// the opened links. A test fills in the catalogue first and then calls boot, which publishes it
// and loads the scene.
struct Kit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    // Guards files and hits, which the server's threads use while the test thread adds files or
    // reads the counts. Both maps and the lock are declared before the server, so they outlive its
    // handlers.
    std::mutex m;
    std::map<std::string, std::string> files;
    std::map<std::string, int> hits;  // requests by path
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            // Counted before the file is looked up, so requests that end in a 404 are counted too.
            ++hits[req.path];
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            // Whatever does not end in .html goes out as image/png, the catalogue and the version
            // text included.
            res.set_content(it->second, req.path.ends_with(".html") ? "text/html" : "image/png");
        });
    }};
    fs::path opened = te.dir.path() / "opened";
    std::string catalogue;  // the Img and Icon elements

    Kit() {
        const fs::path opener = te.dir.path() / "opener.sh";
        // The script adds its first argument as one line to the file opened, so a test can read
        // which links were opened and no browser starts. It has to be executable, hence the chmod
        // after it.
        engine::writeFileAtomically(opener,
                                    "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        ::chmod(opener.c_str(), 0755);
        auto& c = e.config();
        c.set("url_opener", opener.string());
        c.set("storage_server_url", server.url(""));
        // The same address as the storage server, with its closing slash. This is the part that is
        // cut from a store link that the page resolved against the server.
        c.set("storage_host_prefix", server.url("/"));
        c.set("development_build", "off");
        c.set("network", "on");
        c.set("analytics_ingest_url", "");
        put("/versionInfo/Tessaro_Android.txt", "1");
        // Pictures and pages are there for all three apps, but a test sees only those it names in
        // its catalogue.
        for (const char* app : {"marblerush", "skystacker", "orbithop"}) {
            put(std::string("/thumbs/") + app + ".png",
                slurp(kSite / "thumbs" / (std::string(app) + ".png")));
            put(std::string("/icons/") + app + ".png", slurp(kSite / "icons" / (std::string(app) + ".png")));
            // Each page: a store link as the page's server resolves a bare store address, and a back link.
            put(std::string("/pages/") + app + ".html",
                std::string("<title>") + app + "</title><a href=\"" +
                    server.url("/https://play.google.com/store/apps/details?id=") + app +
                    "\">Get it</a><a href=\"back.html\">Back to Tessaro</a><a href=\"other.html\">Other</a>");
        }
        put("/pages/other.html", "<title>Other</title>");
        // Only "Home" has the MoreApps component, which asks for the thumbnail by itself when the
        // scene starts. "Elsewhere" has a canvas under the same name without it.
        e.scenes().add("Home", 0, [](engine::Engine& en) {
            tessaro::AddPluginRoot(en);
            auto& canvas = en.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            canvas.addComponent<MoreApps::MoreApps>();
        });
        e.scenes().add("Elsewhere", 1, [](engine::Engine& en) {
            tessaro::AddPluginRoot(en);
            en.createObject("Canvas").addComponent<engine::Canvas>();
        });
    }
    // An entry under the same path is replaced, so a file can be changed while the server is
    // running.
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(m);
        files[path] = std::move(body);
    }
    // The priority is also the number of slots an entry gets in the rotation: priorities 1 and 2
    // make three slots. The scale is a share of the screen's height, so 0.2 of 1920 gives 384.
    std::string img(int priority, const std::string& app, const std::string& align = "topright",
                    const std::string& scale = "0.2") {
        return "<Img priority=\"" + std::to_string(priority) + "\" scale=\"" + scale + "\" Align=\"" + align +
               "\" Imagelink=\"" + server.url("/thumbs/" + app + ".png") + "\" ImageClicklink=\"" +
               server.url("/pages/" + app + ".html") + "\"/>";
    }
    // Unlike a thumbnail, an icon of the strip links straight to the store and not to a page on
    // the storage server.
    std::string bottom(const std::string& app) {
        return "<Bottom Imagelink=\"" + server.url("/icons/" + app + ".png") +
               "\" ImageClicklink=\"https://play.google.com/store/apps/details?id=" + app + "\"/>";
    }
    // The catalogue and the "FirstOpen" key have to be in place before the scene loads, because
    // the start-up reads them from then on. The service returned belongs to the surviving root and
    // stays valid over later scene loads.
    MoreAppsThumb& boot(bool firstOpen = true, const std::string& scene = "Home") {
        put("/xmlForThumbs/Tessaro_Android.xml", "<LOAD>" + catalogue + "</LOAD>");
        if (firstOpen) e.prefs().setInt("FirstOpen", 1);
        e.loadSceneNow(scene);
        MoreAppsThumb& t = *PluginManager::Instance()->moreAppsThumb();
        EXPECT_TRUE(plugin_test::framesUntil(e, [&] { return t.readyToDisplay; }));
        return t;
    }
    sdk::android::WebViewHost& host() { return e.require<sdk::android::WebViewHost>(); }
    engine::GameObject* thumb() { return e.find("Canvas/MoreApps"); }
    /// The page a rotation slot offers, for a catalogue of entries of distinct priorities (the
    /// priority of each app given): the slot holds a priority, the entry of that priority is offered.
    std::string pageOfSlot(const MoreAppsThumb& t, int slot,
                           const std::map<int, std::string>& appOfPriority) {
        // Both lookups use at(), so a wrong slot or a priority without an app throws and does not
        // quietly give an empty name.
        const int p = t.priorities.at(static_cast<std::size_t>(slot));
        return server.url("/pages/" + appOfPriority.at(p) + ".html");
    }
    // Waits for the picture and also for the web view to finish loading. After it a test can read
    // the address of the preloaded page straight away. The thumbnail may still be missing or
    // inactive while waiting, so each step checks for null.
    bool untilThumbShows() {
        return plugin_test::framesUntil(e, [&] {
            auto* o = e.findIncludingInactive("Canvas/MoreApps");
            auto* img = o ? o->getComponent<engine::Image>() : nullptr;
            return img && img->enabled() && img->sprite() && !host().scripted()->busy();
        });
    }
    int events(const std::string& name) {
        int n = 0;
        for (auto& ev : e.require<sdk::analytics::AnalyticsService>().sentAsJson())
            if (ev["name"] == name) ++n;
        return n;
    }
    // Waits at most 300 times 10 ms, about 3 s, because the opener is a separate process. Pass
    // false to check that nothing was opened: then the file is read once, and a file that does not
    // exist gives an empty list.
    std::vector<std::string> openedLinks(bool wait = true) {
        // The opener's shell creates the file before it writes the line: wait for a whole line.
        std::string text;
        for (int i = 0; wait && i < 300 && !(engine::readFile(opened, text) && text.ends_with('\n')); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> out;
        std::ifstream in(opened);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST(MoreAppsButtons, NoThumbnailBeforeTheKeyFirstOpen) {
    Kit k;
    // The catalogue has a good entry, so the missing key is the only thing that can keep the
    // thumbnail away.
    k.catalogue = k.img(1, "marblerush");
    k.boot(false);
    k.e.runFrames(30);
    EXPECT_FALSE(k.e.findIncludingInactive("Canvas/MoreApps"));
    // Not only is no thumbnail shown, no page has been preloaded either.
    EXPECT_EQ(k.host().state()["state"], "none");
}

TEST(MoreAppsButtons, TheThumbnailSitsInItsCornerAsASquareAndPreloadsItsPage) {
    Kit k;
    k.catalogue = k.img(1, "marblerush", "topright", "0.2");
    k.boot();
    ASSERT_TRUE(k.untilThumbShows());
    engine::GameObject* thumb = k.thumb();
    ASSERT_TRUE(thumb);
    auto& rt = *thumb->getComponent<engine::RectTransform>();
    EXPECT_EQ(rt.anchorMin(), (engine::Vec2{1, 1}));
    EXPECT_EQ(rt.anchorMax(), (engine::Vec2{1, 1}));
    EXPECT_EQ(rt.pivot(), (engine::Vec2{1, 1}));
    const auto r = rt.worldRect();
    // Width and height both come from the screen's height, which is what makes it a square on a
    // screen of 1080 by 1920.
    EXPECT_FLOAT_EQ(r.width, 384);  // 0.2 of 1920
    EXPECT_FLOAT_EQ(r.height, 384);
    // The right edge is at 1080 and the upper edge at 1920, so the square begins at x = 696 and y
    // = 1536. World coordinates grow upwards here.
    EXPECT_FLOAT_EQ(r.x + r.width, 1080);
    EXPECT_FLOAT_EQ(r.y + r.height, 1920);
    // The page is already loaded but not on view; a tap only has to show it.
    EXPECT_EQ(k.host().state()["state"], "hidden");
    EXPECT_EQ(k.host().state()["url"], k.server.url("/pages/marblerush.html"));
    // The sprite has a pivot of its own, which stays at its lower left corner whatever corner the
    // thumbnail's rectangle uses.
    EXPECT_EQ(thumb->getComponent<engine::Image>()->sprite()->pivot, (engine::Vec2{0, 0}));
}

TEST(MoreAppsButtons, AThumbnailWhosePageIsALocalFileIsNotShown) {
    Kit k;
    // Written by hand because img() links only to the local server. The picture is a good one, so
    // only the address of the page can stop the thumbnail.
    k.catalogue = "<Img priority=\"1\" scale=\"0.1\" Align=\"topleft\" Imagelink=\"" +
                  k.server.url("/thumbs/orbithop.png") + "\" ImageClicklink=\"file:///etc/hosts\"/>";
    k.boot();
    // The object is created before its page is refused. The test therefore waits for the object to
    // exist and then gives the refusal a few frames.
    ASSERT_TRUE(plugin_test::framesUntil(
        k.e, [&] { return k.e.findIncludingInactive("Canvas/MoreApps") != nullptr; }));
    k.e.runFrames(5);
    auto* image = k.e.findIncludingInactive("Canvas/MoreApps")->getComponent<engine::Image>();
    EXPECT_FALSE(image->enabled()) << "neither seen nor tappable";
    // Hiding the image is not enough on its own: no handler may be attached either, so that a tap
    // has nothing to call.
    EXPECT_EQ(k.e.findIncludingInactive("Canvas/MoreApps")
                  ->getComponent<engine::Button>()
                  ->onClick()
                  .listenerCount(),
              0u);
    EXPECT_EQ(k.host().state()["state"], "none");
    EXPECT_TRUE(k.e.log().contains("the page file:///etc/hosts is refused"));
}

TEST(MoreAppsButtons, AThumbnailPictureThatIsNoPictureLeavesTheThumbnailHidden) {
    Kit k;
    // The picture's address leads to an HTML page that the server does deliver. The download
    // succeeds and it is the decoding that fails. The page behind the click is a permitted one.
    k.catalogue = "<Img priority=\"1\" scale=\"0.1\" Align=\"topleft\" Imagelink=\"" +
                  k.server.url("/pages/other.html") + "\" ImageClicklink=\"" +
                  k.server.url("/pages/orbithop.html") + "\"/>";
    k.boot();
    ASSERT_TRUE(plugin_test::framesUntil(
        k.e, [&] { return k.e.findIncludingInactive("Canvas/MoreApps") != nullptr; }));
    EXPECT_TRUE(k.e.log().contains("error = "));
    auto* thumb = k.e.findIncludingInactive("Canvas/MoreApps");
    EXPECT_FALSE(thumb->getComponent<engine::Image>()->enabled());
    EXPECT_EQ(thumb->getComponent<engine::Button>()->onClick().listenerCount(), 0u);
}

// The parameter is the catalogue's Align text with the one point expected for both anchors and the
// pivot.
class MoreAppsCorner : public ::testing::TestWithParam<std::pair<std::string, engine::Vec2>> {};

TEST_P(MoreAppsCorner, AnchorsAndPivotFollowTheAlignAndOtherTextsLeaveThem) {
    Kit k;
    const auto& [align, point] = GetParam();
    k.catalogue = k.img(1, "orbithop", align, "0.1");
    k.boot();
    ASSERT_TRUE(k.untilThumbShows());
    auto& rt = *k.thumb()->getComponent<engine::RectTransform>();
    EXPECT_EQ(rt.anchorMin(), point);
    EXPECT_EQ(rt.anchorMax(), point);
    EXPECT_EQ(rt.pivot(), point);
    // With anchors and pivot on the same point, a position of zero puts the thumbnail's corner
    // exactly on the corner of the screen.
    EXPECT_EQ(rt.anchoredPosition(), (engine::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(rt.size().x, 192);
    EXPECT_FLOAT_EQ(rt.size().y, 192);
}

// The four corner names are matched exactly. "TopLeft" with capitals is treated like the unknown
// "middle": both leave anchors and pivot in the centre, at 0.5 and 0.5.
INSTANTIATE_TEST_SUITE_P(Aligns, MoreAppsCorner,
                         ::testing::Values(std::pair{std::string("bottomright"), engine::Vec2{1, 0}},
                                           std::pair{std::string("topright"), engine::Vec2{1, 1}},
                                           std::pair{std::string("bottomleft"), engine::Vec2{0, 0}},
                                           std::pair{std::string("topleft"), engine::Vec2{0, 1}},
                                           std::pair{std::string("TopLeft"), engine::Vec2{0.5f, 0.5f}},
                                           std::pair{std::string("middle"), engine::Vec2{0.5f, 0.5f}}));

TEST(MoreAppsButtons, TwoRequestsBeforeTheCatalogueShowTheSameEntry) {
    Kit k;
    k.catalogue = k.img(1, "marblerush") + k.img(2, "skystacker");
    k.e.prefs().setInt("index", 0);
    // Done by hand because boot() would wait until the service is ready, and the second request
    // has to come before that.
    k.put("/xmlForThumbs/Tessaro_Android.xml", "<LOAD>" + k.catalogue + "</LOAD>");
    k.e.prefs().setInt("FirstOpen", 1);
    k.e.loadSceneNow("Home");  // the first request, from MoreApps
    MoreAppsThumb& t = *PluginManager::Instance()->moreAppsThumb();
    ASSERT_FALSE(t.readyToDisplay);
    t.DisplayMoreAppsThumb(nullptr, 0);
    // Each of the two requests loads the page once, so two loads mean that both have run to their
    // end.
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.host().loads() == 2; }));
    ASSERT_TRUE(k.untilThumbShows());
    EXPECT_TRUE(k.e.log().contains("readyToDisplay = False"));
    int thumbs = 0;
    // The objects are counted by name, because a lookup by path would return one thumbnail and
    // hide another beside it.
    for (auto* o : k.e.allObjects())
        if (o->name() == "MoreApps") ++thumbs;
    EXPECT_EQ(thumbs, 1);
    EXPECT_EQ(k.e.prefs().getInt("index"), 0) << "a request shows the entry of the index, it moves nothing";
    // The slots are shuffled, so either app may be in slot 0. The expected page is worked out from
    // the order this run got.
    EXPECT_EQ(k.host().state()["url"], k.pageOfSlot(t, 0, {{1, "marblerush"}, {2, "skystacker"}}));
}

TEST(MoreAppsButtons, ATapShowsThePageAndMovesTheIndexOnAndBackCloses) {
    Kit k;
    k.catalogue = k.img(1, "marblerush") + k.img(2, "skystacker", "topleft");
    k.e.prefs().setInt("index", 0);
    MoreAppsThumb& t = k.boot();
    ASSERT_TRUE(k.untilThumbShows());
    int clicked = 0;
    t.moreAppsButtonClickedHandler.add([&] { ++clicked; });
    // The count of saves is compared later to show that the new index was written out and not only
    // changed in memory.
    const int saves = k.e.prefs().saveCount();
    std::string why;
    ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/MoreApps", why)) << why;
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.events("MoreApps_Clicked") == 1; }));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(k.e.prefs().getInt("index"), 1);
    EXPECT_GT(k.e.prefs().saveCount(), saves);
    // The thumbnail is hidden while its page is open and comes back only after the close.
    EXPECT_FALSE(k.thumb()->getComponent<engine::Image>()->enabled());
    EXPECT_EQ(k.host().state()["state"], "shown");

    ASSERT_TRUE(k.host().follow("Other", why)) << why;
    EXPECT_EQ(k.host().state()["title"], "Other") << "a plain link goes ahead";
    ASSERT_TRUE(k.host().follow(k.host().state()["url"].get<std::string>(), why)) << why;  // stays on Other
    k.e.frame();
    // The "Other" page has no back link, so the first page is loaded again, with the service's own
    // redirect check, to have a link that closes.
    k.host().loadWebView(k.server.url("/pages/marblerush.html"), 0,
                         [&t](const std::string& u) { return t.RedirectURL(u); });
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return !k.host().scripted()->busy(); }));
    ASSERT_TRUE(k.host().follow("Back to Tessaro", why)) << why;
    EXPECT_EQ(k.host().state()["state"], "none");
    ASSERT_TRUE(k.untilThumbShows()) << "after the close the next entry is shown";
    // The tap moved the index from 0 to 1, so after the close slot 1 is shown and its page
    // preloaded.
    EXPECT_EQ(k.host().state()["url"], k.pageOfSlot(t, 1, {{1, "marblerush"}, {2, "skystacker"}}));
    // A store link opens the store after 0.05 s, so half a second is long enough for a wrongly
    // opened one to appear.
    k.e.runSeconds(0.5);
    EXPECT_TRUE(k.openedLinks(false).empty()) << "a back link opens no store";
    EXPECT_GE(k.events("MoreApps_Redirect"), 2);
}

TEST(MoreAppsButtons, ClosingTheWebViewWithItsOwnControlShowsTheNextThumbnailAsBackDoes) {
    // The bar's close key and the driver's close are the person's own way out: the thumbnail comes
    // back (with the next entry) as after a "back" link, and no store opens.
    struct Way {
        // One way of closing, with a name for the failure messages. The function returns false and
        // fills in the reason when the close could not be carried out.
        const char* name;
        std::function<bool(Kit&, std::string&)> close;
    };
    for (const Way& way :
         {Way{"close key",
              [](Kit&k, std::string&why) {
                  // Goes through the input like a finger on the bar, so the key has to be visible
                  // and reachable and not merely have a handler.
                  return k.e.require<engine::Input>().tapObject("WebView/Page/Bar/Close", why);
              }},
          Way{"driver step", [](Kit&k, std::string&why) {
                  // The driver knows the "webview" step only after the automation has been added
                  // to it. A run that ends with 0 has succeeded.
                  tessaro::app::ScriptDriver driver(k.e);
                  sdk::android::AddWebViewAutomation(k.e, driver);
                  return driver.run(nlohmann::json::parse(R"([{"webview": "close"}])"), why) == 0;
              }}}) {
        // A new kit for each way, so the index, the web view and the list of opened links start
        // afresh.
        Kit k;
        k.catalogue = k.img(1, "marblerush") + k.img(2, "skystacker", "topleft");
        k.e.prefs().setInt("index", 0);
        MoreAppsThumb& t = k.boot();
        ASSERT_TRUE(k.untilThumbShows()) << way.name;
        std::string why;
        ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/MoreApps", why)) << why;
        ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.host().state()["state"] == "shown"; }));
        EXPECT_FALSE(k.thumb()->getComponent<engine::Image>()->enabled());
        ASSERT_TRUE(way.close(k, why)) << way.name << ": " << why;
        ASSERT_TRUE(k.untilThumbShows()) << way.name << ": the thumbnail comes back";
        EXPECT_EQ(k.e.prefs().getInt("index"), 1);
        // The tap has already moved the index on, so the service's current entry is the next one
        // and its page must be the one loaded.
        EXPECT_EQ(k.host().state()["url"], t.GetXmlContent()->buttonClickLink)
            << "the next page is preloaded";
        k.e.runSeconds(0.3);
        EXPECT_TRUE(k.openedLinks(false).empty()) << way.name;
    }
}

TEST(MoreAppsButtons, ARequestEndingWhileThePageIsOpenLeavesThePage) {
    Kit k;
    k.catalogue = k.img(1, "marblerush") + k.img(2, "skystacker");
    k.e.prefs().setInt("index", 0);
    MoreAppsThumb& t = k.boot();
    ASSERT_TRUE(k.untilThumbShows());
    // Copied before the tap, since afterwards the index points to another slot and the address
    // could no longer be worked out from it.
    const std::string page = k.host().state()["url"];
    std::string why;
    ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/MoreApps", why)) << why;
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.host().state()["state"] == "shown"; }));
    // A second request (another caller, a slow picture) ends now, after the tap moved the index on.
    t.DisplayMoreAppsThumb(nullptr, 0);
    // Enough frames for the second request to come to its end; the page on view has to survive it.
    k.e.runFrames(30);
    EXPECT_EQ(k.host().state()["state"], "shown");
    EXPECT_EQ(k.host().state()["url"], page) << "the open page is not replaced by the next entry";
}

TEST(MoreAppsButtons, AStoreLinkClosesShowsTheNextThumbnailAndOpensTheStoreAfterTheCheck) {
    Kit k;
    // Three slots (orbithop's 2, marblerush's 1): the thumbnail is shown from the slot of
    // marblerush, so the next slot is orbithop's whichever way the shuffle went.
    k.catalogue = k.img(1, "marblerush") + k.img(2, "orbithop");
    // Started without the "FirstOpen" key, so that the scene asks for no thumbnail itself. The
    // index can then be set before the test makes the first request.
    MoreAppsThumb& t = k.boot(false);
    const std::map<int, std::string> apps{{1, "marblerush"}, {2, "orbithop"}};
    // Finds the one slot that holds priority 1, wherever the shuffle put it.
    int start = 0;
    while (t.priorities.at(static_cast<std::size_t>(start)) != 1) ++start;
    k.e.prefs().setInt("index", start);
    t.DisplayMoreAppsThumb(nullptr, 0);
    ASSERT_TRUE(k.untilThumbShows());
    ASSERT_EQ(k.host().state()["url"], k.pageOfSlot(t, start, apps));
    std::string why;
    ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/MoreApps", why)) << why;
    // One frame lets the tap be handled, so that the page is open before its link is followed.
    k.e.frame();
    ASSERT_TRUE(k.host().follow("Get it", why)) << why;
    EXPECT_EQ(k.host().state()["state"], "none");
    EXPECT_FALSE(t.canShow) << "cleared once the parental routine started";
    EXPECT_TRUE(k.openedLinks(false).empty()) << "nothing opens before 0.05 s";
    ASSERT_TRUE(k.untilThumbShows());
    // The index wraps round after the third slot: from start 2 the next one is 0.
    EXPECT_EQ(k.host().state()["url"], k.pageOfSlot(t, (start + 1) % 3, apps)) << "the next thumbnail";
    k.e.runSeconds(0.1);
    const auto links = k.openedLinks();
    ASSERT_EQ(links.size(), 1u);
    // The link on the page is the server's address, a slash and then the whole store address.
    // Cutting off the prefix from the settings leaves the store address alone.
    EXPECT_EQ(links[0], "https://play.google.com/store/apps/details?id=marblerush")
        << "the storage server's prefix is removed";
}

// A screen width and the strip expected for it. The panel is 0.35 of the width and a twelfth of it
// high: 378 by 90 for 1080, 252 by 60 for 720.
struct StripCase {
    int width;
    float panelW, panelH;
    engine::RectOffset padding;
    float spacing;
};

class MoreAppsStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(MoreAppsStrip, LayoutFollowsTheScreenWidth) {
    const StripCase& c = GetParam();
    Kit k;
    // The entries of the strip are Bottom elements and have to lie inside an Icon element, beside
    // any Img entries.
    k.catalogue =
        "<Icon>" + k.bottom("marblerush") + k.bottom("skystacker") + k.bottom("orbithop") + "</Icon>";
    MoreAppsThumb& t = k.boot();
    // Gives 1920 for 1080 and 1280 for 720; multiplying before dividing keeps the whole numbers
    // exact. It is set before the request, so that the strip is laid out for this width.
    k.e.require<engine::Platform>().setScreenSize(c.width, c.width * 16 / 9);
    t.DisplayMoreAppsThumbBottom(nullptr);
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.e.find("Canvas/Background") != nullptr; }));
    engine::GameObject* panel = k.e.find("Canvas/Background");
    auto& rt = *panel->getComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rt.size().x, c.panelW);
    EXPECT_FLOAT_EQ(rt.size().y, c.panelH);
    // The strip hangs from the middle of the lower edge and is raised by 10.
    EXPECT_EQ(rt.anchorMin(), (engine::Vec2{0.5f, 0}));
    EXPECT_EQ(rt.pivot(), (engine::Vec2{0.5f, 0}));
    EXPECT_EQ(rt.anchoredPosition(), (engine::Vec2{0, 10}));
    auto& layout = *panel->getComponent<engine::HorizontalLayoutGroup>();
    EXPECT_EQ(layout.padding(), c.padding);
    EXPECT_FLOAT_EQ(layout.spacing(), c.spacing);
    EXPECT_EQ(layout.childAlignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_NEAR(panel->getComponent<engine::Image>()->color().a, 0.5f, 1e-6);
    // The icons are children named by their place, counted from 0, and the names are used to find
    // them below.
    ASSERT_EQ(panel->childCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* icon = panel->findChild("MoreAppsBottom_" + std::to_string(i));
        ASSERT_TRUE(icon);
        ASSERT_TRUE(icon->getComponent<engine::Image>()) << "cached icons get their picture";
    }
}

// From 1080 to 720 the sizes shrink to two thirds. Two thirds of 8 is 5.33 and of 101 is 67.33,
// and the paddings and the spacing are the whole numbers 5 and 67.
INSTANTIATE_TEST_SUITE_P(Widths, MoreAppsStrip,
                         ::testing::Values(StripCase{1080, 378, 90, {101, 8, 8, 8}, 8},
                                           StripCase{720, 252, 60, {67, 5, 5, 5}, 5}));

TEST(MoreAppsButtons, AStripOfFewerEntriesAndOneOutsideTheHomeScene) {
    Kit k;
    k.catalogue = "<Icon>" + k.bottom("marblerush") + k.bottom("orbithop") + "</Icon>";
    MoreAppsThumb& t = k.boot();
    t.DisplayMoreAppsThumbBottom(nullptr);
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.e.find("Canvas/Background") != nullptr; }));
    EXPECT_EQ(k.e.find("Canvas/Background")->childCount(), 2u) << "as many icons as entries";

    // The service goes on living with the root after this load, so the reference is still good.
    // The new scene has a canvas to build on, and still no strip may appear in it.
    k.e.loadSceneNow("Elsewhere");
    t.DisplayMoreAppsThumbBottom(nullptr);
    k.e.runFrames(120);
    EXPECT_FALSE(k.e.findIncludingInactive("Canvas/Background"));
}

TEST(MoreAppsButtons, AStripOfACatalogueWithThousandsOfIconsFetchesOnlyWhatItShows) {
    Kit k;
    const std::string icon = k.files.at("/icons/marblerush.png");
    constexpr int kIcons = 2000;
    std::string entries;
    for (int i = 0; i < kIcons; ++i) {
        // Each icon has a path of its own, so that each fetch can be counted, although all of them
        // deliver the same picture.
        const std::string path = "/many/i" + std::to_string(i) + ".png";
        k.put(path, icon);
        entries += "<Bottom Imagelink=\"" + k.server.url(path) +
                   "\" ImageClicklink=\"s?id=" + std::to_string(i) + "\"/>";
    }
    k.catalogue = "<Icon>" + entries + "</Icon>";
    MoreAppsThumb& t = k.boot();
    // Adds up only the requests for these icons; the catalogue, the version and the pages are left
    // out. The lock is needed because the server may be counting at the same time.
    auto manyHits = [&] {
        std::lock_guard lock(k.m);
        int n = 0;
        for (auto& [path, count] : k.hits) n += path.starts_with("/many/") ? count : 0;
        return n;
    };
    t.DisplayMoreAppsThumbBottom(nullptr);
    ASSERT_TRUE(plugin_test::framesUntil(
        k.e, [&] { return k.e.find("Canvas/Background") != nullptr; }, 60));
    // Reading the catalogue has no such limit: all 2000 entries are kept, and only the fetching is
    // held back.
    EXPECT_EQ(t.xmlContentBottoms.size(), static_cast<std::size_t>(kIcons)) << "every entry is read";
    EXPECT_EQ(manyHits(), 3) << "the strip fetches the three icons it shows";
    engine::GameObject* panel = k.e.find("Canvas/Background");
    ASSERT_EQ(panel->childCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(panel->children()[i]->getComponent<engine::Image>()) << "icon " << i << " is drawn";

    // A pass of its own fetches a bounded number, and a second pass none of those again.
    auto id = PluginManager::Instance()->startRoutine(t.DownloadSpriteBottom());
    // Waits for the pass itself to end, since the strip that is already standing says nothing
    // about it.
    ASSERT_TRUE(plugin_test::framesUntil(
        k.e, [&] { return !k.e.routines().isRunning(id); }, 60));
    const int afterPass = manyHits();
    // The strip has fetched three already. If the pass adds a full share of new ones, the total is
    // three more than the limit; if the three count towards its share, the total is the limit
    // itself. Both are allowed.
    EXPECT_LE(afterPass, 3 + MoreAppsThumb::kMaxIconFetches);
    EXPECT_GE(afterPass, MoreAppsThumb::kMaxIconFetches);
    // As many files as requests means that each fetched icon was saved and none was fetched twice.
    std::size_t cached = 0;
    for ([[maybe_unused]] auto& f : fs::directory_iterator(fs::path(t.localMoreAppsPath) / "Thumbs"))
        ++cached;
    EXPECT_EQ(cached, static_cast<std::size_t>(afterPass));
}

TEST(MoreAppsButtons, AStripAskedForWhenNoCatalogueCameEndsAndBuildsNothing) {
    Kit k;  // the server has no catalogue: the start-up ends without one
    // The scene is loaded directly, because boot() would put a catalogue on the server.
    k.e.loadSceneNow("Home");
    MoreAppsThumb& t = *PluginManager::Instance()->moreAppsThumb();
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return t.readyToDisplay; }));
    // Being ready to display means only that the start-up has ended. Whether there is a catalogue
    // is told by xmlReady, so code that needs entries has to look at both.
    ASSERT_FALSE(t.xmlReady);
    k.e.runFrames(5);
    // Taken after a few frames, so that routines of the start-up do not end in between and spoil
    // the comparison.
    const std::size_t before = k.e.routines().count();
    t.DisplayMoreAppsThumbBottom(nullptr);
    k.e.runFrames(5);
    EXPECT_EQ(k.e.routines().count(), before) << "the strip's routine has ended";
    EXPECT_FALSE(k.e.findIncludingInactive("Canvas/Background"));
}

TEST(MoreAppsButtons, AnIconThatIsNoPictureLeavesTheStripHidden) {
    Kit k;
    // The server delivers this file without an error, so it is the decoding that has to notice
    // that it is no picture.
    k.put("/icons/broken.png", "not a picture");
    k.catalogue = "<Icon>" + k.bottom("broken") + "</Icon>";
    MoreAppsThumb& t = k.boot();
    t.DisplayMoreAppsThumbBottom(nullptr);
    ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return k.e.log().contains("error = "); }));
    k.e.runFrames(10);
    // The panel has been built but stays inactive, so it has to be looked up with the inactive
    // objects included.
    engine::GameObject* panel = k.e.findIncludingInactive("Canvas/Background");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace

namespace {

struct RedirectCase {
    std::string url;
    std::string answer;  // "=" for the URL itself
    // Whether a store address is left waiting for the parental check, read from canShow. The
    // target is compared only in that case.
    bool storeWaits;
    std::string target;
};

class MoreAppsRedirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(MoreAppsRedirect, BackClosesStoresWaitAndTheRestGoesAhead) {
    const RedirectCase& c = GetParam();
    Kit k;
    // A fixed prefix makes it possible to write the addresses out in the table, which the local
    // server's changing port would not allow.
    k.e.config().set("storage_host_prefix", "http://storage.example/");
    MoreAppsThumb& t = k.boot(false);
    const std::string answer = t.RedirectURL(c.url);
    EXPECT_EQ(answer, c.answer == "=" ? c.url : c.answer);
    // These values are read before a frame runs, because the frame hands the close over and clears
    // its flag.
    EXPECT_EQ(t.canShow.load(), c.storeWaits);
    EXPECT_EQ(t.moreAppsClose.load(), answer.empty()) << "a close comes with every empty answer";
    if (c.storeWaits) {
        EXPECT_EQ(t.targetUrl, c.target);
    }
    k.e.frame();
    // One event for each address asked about, whether it closes the page, goes to a store or goes
    // ahead.
    EXPECT_EQ(k.events("MoreApps_Redirect"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MoreAppsRedirect,
    ::testing::Values(
        RedirectCase{"http://storage.example/pages/back.html", "", false, ""},
        RedirectCase{"https://play.google.com/store/apps/details?id=a&back=1", "", false, ""},
        RedirectCase{"https://play.google.com/store/apps/details?id=a", "", true,
                     "https://play.google.com/store/apps/details?id=a"},
        RedirectCase{"http://storage.example/pages/http://storage.example/https://apps.apple.com/app/id1", "",
                     true, "pages/https://apps.apple.com/app/id1"},
        RedirectCase{"https://www.amazon.com/dp/B01", "", true, "https://www.amazon.com/dp/B01"},
        RedirectCase{"http://storage.example/pages/Back.html", "=", false, ""},
        RedirectCase{"http://storage.example/pages/other.html", "=", false, ""}));

}  // namespace
