// The promo video against a local storage server: blank until the picked entry's video has
// prepared, then showing its decoded frames; one entry picked per creation and kept; a tap only
// while the box shows, opening the store link with the video's referrer tag before the event.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoFixtures.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/LocalServers.h"
#include "plugin/PluginFixture.h"
#include "plugin/moreapps/MoreAppsVideo.h"
#include "scenes/PromoVideo.h"
#include "sdk/analytics/AnalyticsService.h"

using namespace TobrelPlugin;
using MoreApps::MoreAppsVideo;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCataloguePath = "/VideoMoreapps/xmlForVideos/TessaroVideo.xml";

struct Kit {
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    std::mutex m;
    std::map<std::string, std::string> files;
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
    }};
    fs::path opened = te.dir.path() / "opened";

    Kit() {
        // Store links are "opened" by a script that writes them down.
        const fs::path opener = te.dir.path() / "opener.sh";
        engine::writeFileAtomically(opener,
                                    "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        ::chmod(opener.c_str(), 0755);
        e.config().set("url_opener", opener.string());
        e.config().set("storage_server_url", server.url(""));
        plugin_test::bootRoot(e);
        e.scenes().add("VideoScene", 1, [this](engine::Engine& en) { build(en); });
    }
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(m);
        files[path] = std::move(body);
    }
    /// Three entries whose videos show the bars of 0, 100 and 200 onwards.
    void threeVideos() {
        std::string xml = "<LOAD>";
        for (int i = 0; i < 3; ++i) {
            const std::string name = "v" + std::to_string(i) + ".mp4";
            const fs::path file = te.dir.path() / name;
            engine::VideoEncoder enc;
            std::string why;
            EXPECT_TRUE(enc.open(
                file, {.width = 128, .height = 32, .frameRate = 60, .bitRate = 4'000'000, .codec = "mpeg4"},
                &why));
            for (int f = 0; f < 30; ++f)
                enc.addFrame(video_test::noisyBarsPicture(i * 100 + f, 128, 32), &why);
            EXPECT_TRUE(enc.finish(&why)) << why;
            std::string bytes;
            engine::readFile(file, bytes);
            put("/videos/" + name, bytes);
            xml += "<Link AppName=\"App " + std::to_string(i) + "\" VideoLink=\"" +
                   server.url("/videos/" + name) +
                   "\" AppLink=\"https://play.google.com/store/apps/details?id=app" + std::to_string(i) +
                   "\"/>";
        }
        put(kCataloguePath, xml + "</LOAD>");
    }
    /// The promo video as a scene lays it out: a box, a title label and the screen.
    void build(engine::Engine& en) {
        auto& canvas = en.createObject("Canvas").addComponent<engine::Canvas>();
        auto& promo = en.createObject("PromoVideo", &canvas.gameObject());
        promo.addComponent<engine::RectTransform>().placeInParent({90, 700, 900, 560});
        promo.addComponent<engine::Image>().setColor(engine::Color::clear());
        auto& box = en.createObject("Box", &promo);
        box.addComponent<engine::RectTransform>().placeInParent({0, 0, 900, 560});
        box.addComponent<engine::Image>().setColor(engine::Color::bytes(20, 20, 40));
        auto& title = en.createObject("Title", &promo);
        title.addComponent<engine::RectTransform>().placeInParent({0, 480, 900, 80});
        title.addComponent<engine::Label>().setText("placeholder");
        auto& screen = en.createObject("Screen", &promo);
        screen.addComponent<engine::RectTransform>().placeInParent({0, 0, 900, 480});
        screen.addComponent<engine::RawImage>();
        screen.addComponent<engine::VideoPlayer>();
        auto& video = promo.addComponent<MoreAppsVideo>();
        video.box = box.ref();
        video.vidTexture = engine::Texture::solid(128, 32, engine::Color::black(), "VideoTexture");
    }
    MoreAppsVideo& load() {
        e.loadSceneNow("VideoScene");
        return *e.findObjectOfType<MoreAppsVideo>(true);
    }
    bool untilPlaying(MoreAppsVideo& v) {
        return plugin_test::framesUntil(e, [&] {
            auto* p = v.gameObject().getComponentInChildren<engine::VideoPlayer>(true);
            return p && p->isPlaying();
        });
    }
    std::vector<std::string> openedLinks() {
        std::vector<std::string> out;
        // The opener's shell creates the file before it writes the line: wait for a whole line.
        std::string text;
        for (int i = 0; i < 200 && !(engine::readFile(opened, text) && text.ends_with('\n')); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(opened);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    int promoClicks() {
        int n = 0;
        for (auto& ev : e.require<sdk::analytics::AnalyticsService>().sentAsJson())
            if (ev["name"] == "Promo Video Clicked") ++n;
        return n;
    }
};

TEST(PromoVideo, BlankUntilPreparedThenShowsTheDecodedFrames) {
    Kit k;
    k.threeVideos();
    MoreAppsVideo& v = k.load();
    auto* promo = &v.gameObject();
    EXPECT_FALSE(promo->findChild("Box")->activeSelf());
    EXPECT_FALSE(promo->findChild("Title")->activeSelf());
    EXPECT_TRUE(promo->findChild("Screen")->activeSelf());
    EXPECT_EQ(promo->findChild("Screen")->getComponent<engine::RawImage>()->color().a, 0);
    ASSERT_TRUE(k.untilPlaying(v));
    EXPECT_EQ(v.URL.size(), 3u);
    EXPECT_TRUE(promo->findChild("Box")->activeSelf());
    auto* raw = promo->findChild("Screen")->getComponent<engine::RawImage>();
    EXPECT_EQ(raw->texture(), v.vidTexture);
    EXPECT_EQ(raw->color().a, 1);
    EXPECT_EQ(promo->findChild("Title")->getComponent<engine::Label>()->text(),
              "App " + std::to_string(v.CurrentPlaying));
    const int first = video_test::readBars(*v.vidTexture);
    k.e.runFrames(10);
    EXPECT_EQ(video_test::readBars(*v.vidTexture), first + 10);
    EXPECT_EQ(first / 100, v.CurrentPlaying) << "the picked entry's video plays";
}

TEST(PromoVideo, AVideoThatBreaksOffIsReportedOnceAndTheCardHides) {
    // The video's server promises 10 MB and closes after the first part of the file.
    Kit k;
    const fs::path file = k.te.dir.path() / "long.mp4";
    {
        engine::VideoEncoder enc;
        std::string why;
        ASSERT_TRUE(enc.open(
            file, {.width = 128, .height = 32, .frameRate = 60, .bitRate = 4'000'000, .codec = "mpeg4"},
            &why))
            << why;
        for (int f = 0; f < 120; ++f) enc.addFrame(video_test::noisyBarsPicture(f, 128, 32), &why);
        ASSERT_TRUE(enc.finish(&why)) << why;
    }
    std::string bytes;
    engine::readFile(file, bytes);
    web_test::RawServer liar([&](const web_test::Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 10000000\r\n\r\n");
        c.send(bytes.substr(0, bytes.size() / 3));
    });
    k.put(kCataloguePath, "<LOAD><Link AppName=\"Liar\" VideoLink=\"" + liar.url("/long.mp4") +
                              "\" AppLink=\"https://play.google.com/store/apps/details?id=liar\"/></LOAD>");
    MoreAppsVideo& v = k.load();
    ASSERT_TRUE(k.untilPlaying(v));
    k.e.runFrames(300);
    int lines = 0;
    for (const auto& line : k.e.log().lines())
        lines += line.text.find("VideoPlayer: cannot play ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << "one line for the one failure, none per frame";
    for (const char* child : {"Box", "Title", "Screen"})
        EXPECT_FALSE(v.gameObject().findChild(child)->activeSelf()) << child;
}

TEST(PromoVideo, EachCreationPicksOneEntryAndKeepsIt) {
    Kit k;
    k.threeVideos();
    std::map<int, int> picks;
    for (int round = 0; round < 24; ++round) {
        MoreAppsVideo& v = k.load();
        ASSERT_TRUE(plugin_test::framesUntil(k.e, [&] { return !v.URL.empty(); }));
        const int pick = v.CurrentPlaying;
        k.e.runFrames(5);
        EXPECT_EQ(v.CurrentPlaying, pick);
        ++picks[pick];
    }
    EXPECT_EQ(picks.size(), 3u) << "every entry is picked in 24 creations";
}

TEST(PromoVideo, ATapOpensTheStoreLinkWithTheReferrerOnlyWhileTheBoxShows) {
    Kit k;
    k.threeVideos();
    MoreAppsVideo& v = k.load();
    engine::PointerEvent tap;
    v.box->setActive(true);
    v.onPointerClick(tap);  // before the catalogue: logged, nothing opens
    EXPECT_TRUE(k.e.log().contains("nothing to open"));
    ASSERT_TRUE(k.untilPlaying(v));
    v.box->setActive(false);
    v.onPointerClick(tap);
    EXPECT_EQ(k.promoClicks(), 0);
    v.box->setActive(true);
    k.e.frame();
    std::string why;
    ASSERT_TRUE(k.e.require<engine::Input>().tapObject("Canvas/PromoVideo/Screen", why)) << why;
    ASSERT_TRUE(plugin_test::framesUntil(
        k.e, [&] { return k.promoClicks() == 1; }, 3))
        << [&] {
               std::string all;
               for (auto& l : k.e.log().lines()) all += l.text + "\n";
               return all;
           }();
    const auto links = k.openedLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "https://play.google.com/store/apps/details?id=app" +
                            std::to_string(v.CurrentPlaying) +
                            "&referrer=utm_source%3DTessaro_moreapps%26utm_medium%3Dvideo");
}

struct BlankCase {
    std::string name;
    std::function<void(Kit&)> setUp;
};

class PromoVideoStaysBlank : public ::testing::TestWithParam<BlankCase> {};

TEST_P(PromoVideoStaysBlank, WithNothingToPlay) {
    Kit k;
    GetParam().setUp(k);
    MoreAppsVideo& v = k.load();
    k.e.runFrames(30);
    for (int i = 0; i < 20; ++i) {
        k.e.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(v.gameObject().findChild("Box")->activeSelf());
    EXPECT_FALSE(v.gameObject().findChild("Title")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromoVideoStaysBlank,
    ::testing::Values(BlankCase{"NoNetwork", [](Kit& k) { k.e.config().set("network", "off"); }},
                      BlankCase{"NoCatalogue", [](Kit&) {}},
                      BlankCase{"NoEntries", [](Kit& k) { k.put(kCataloguePath, "<LOAD><Other/></LOAD>"); }},
                      BlankCase{"NotXml", [](Kit& k) { k.put(kCataloguePath, "Service Unavailable"); }},
                      BlankCase{"FileVideoFromAWebCatalogue",
                                [](Kit& k) {
                                    k.threeVideos();
                                    const std::string local =
                                        "file://" + (k.te.dir.path() / "v0.mp4").string();
                                    k.put(kCataloguePath, "<LOAD><Link AppName=\"X\" VideoLink=\"" + local +
                                                              "\" AppLink=\"s?id=x\"/></LOAD>");
                                }},
                      BlankCase{"NotAVideo",
                                [](Kit& k) {
                                    k.put("/videos/x.mp4", "<html>nope</html>");
                                    k.put(kCataloguePath, "<LOAD><Link AppName=\"X\" VideoLink=\"" +
                                                              k.server.url("/videos/x.mp4") +
                                                              "\" AppLink=\"s?id=x\"/></LOAD>");
                                }}),
    [](const auto& p) { return p.param.name; });

TEST(PromoVideo, AnEntryWithoutANameShowsAnEmptyLabel) {
    Kit k;
    k.threeVideos();
    k.put(kCataloguePath, "<LOAD><Link VideoLink=\"" + k.server.url("/videos/v1.mp4") + "\"/></LOAD>");
    MoreAppsVideo& v = k.load();
    ASSERT_TRUE(k.untilPlaying(v));
    EXPECT_EQ(v.gameObject().findChild("Title")->getComponent<engine::Label>()->text(), "");
    EXPECT_EQ(v.URL[0].AppLink, "&referrer=utm_source%3DTessaro_moreapps%26utm_medium%3Dvideo");
}

}  // namespace

namespace {

TEST(PromoVideoCard, TheMenuCardShowsTheVideoOnceItPlays) {
    Kit k;
    // A video whose every picture is all white, so the card's screen turns white once it plays.
    const fs::path file = k.te.dir.path() / "white.mp4";
    {
        engine::VideoEncoder enc;
        std::string why;
        ASSERT_TRUE(enc.open(file, {.width = 128, .height = 32, .frameRate = 30, .codec = "mpeg4"}, &why))
            << why;
        for (int f = 0; f < 10; ++f) enc.addFrame(video_test::barsPicture(255, 128, 32), &why);
        ASSERT_TRUE(enc.finish(&why)) << why;
    }
    std::string bytes;
    engine::readFile(file, bytes);
    k.put("/videos/white.mp4", bytes);
    k.put(kCataloguePath, "<LOAD><Link AppName=\"Orbit Hop\" VideoLink=\"" +
                              k.server.url("/videos/white.mp4") + "\" AppLink=\"s?id=x\"/></LOAD>");
    k.e.scenes().add("Menu", 2, [](engine::Engine& en) {
        auto& canvas = en.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        tessaro::AddPromoVideo(en, canvas, {90, 600, 900, 620});
    });
    k.e.loadSceneNow("Menu");
    auto& renderer = k.e.require<engine::Renderer>();
    renderer.setClearColor(engine::Color::black());
    auto* screen = k.e.findIncludingInactive("Canvas/PromoVideo/Screen");
    ASSERT_TRUE(screen);
    const auto r = screen->getComponent<engine::RectTransform>()->worldRect();
    const engine::Vec2 middle{r.x + r.width / 2, r.y + r.height / 2};
    auto at = [&](engine::Vec2 p) {
        renderer.renderOffscreen();
        return renderer.offscreenPixel(static_cast<int>(p.x),
                                       engine::kLogicalHeight - 1 - static_cast<int>(p.y));
    };
    EXPECT_LT(at(middle).r, 0.5f) << "nothing shows before the video has prepared";
    auto* video = k.e.findObjectOfType<MoreAppsVideo>(true);
    ASSERT_TRUE(k.untilPlaying(*video));
    k.e.frame();
    const engine::Color c = at(middle);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_EQ(k.e.find("Canvas/PromoVideo/Title")->getComponent<engine::Label>()->text(), "Orbit Hop");
    EXPECT_NEAR(r.width / r.height, 16.0f / 9, 0.01f);
}

}  // namespace
