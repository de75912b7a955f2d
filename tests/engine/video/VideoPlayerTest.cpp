// VideoPlayer in headless runs: prepared on the first frame after prepare(), then after N frames of
// play the texture (and a screenshot of a raw image showing it) holds picture N; it loops, plays
// over HTTP, keeps its last picture when a stream breaks off, and reports what cannot play.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "VideoFixtures.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/LocalServers.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct PlayerKit {
    testing_support::TestEngine te;
    Engine& e = *te;
    std::shared_ptr<Texture> texture = Texture::solid(64, 16, Color::black(), "VideoTexture");
    VideoPlayer& player = e.createObject("Screen").addComponent<VideoPlayer>();
    int errors = 0, prepared = 0, ended = 0;
    std::string lastError;

    PlayerKit() {
        player.setTargetTexture(texture);
        player.errorReceived().addListener([this](const std::string& why) {
            ++errors;
            lastError = why;
        });
        player.prepareCompleted().addListener([this] { ++prepared; });
        player.loopPointReached().addListener([this] { ++ended; });
    }
    fs::path video(int frames, int fps = 60) {
        return video_test::makeBarsVideo(te.dir.path() / ("bars" + std::to_string(frames) + ".mp4"), frames,
                                         fps);
    }
    /// Prepares, runs the frame that reports it, and starts playing (picture 0 shows now).
    void start(const std::string& url) {
        player.setUrl(url);
        player.prepare();
        e.frame();
        ASSERT_TRUE(player.isPrepared()) << player.error();
        player.play();
    }
    int shown() const { return video_test::readBars(*texture); }
};

class FrameAfterFrames : public ::testing::TestWithParam<int> {};

TEST_P(FrameAfterFrames, TextureShowsPictureN) {
    const int n = GetParam();
    PlayerKit k;
    k.start(k.video(90).string());
    k.e.runFrames(n);
    EXPECT_EQ(k.player.frame(), n);
    EXPECT_EQ(k.shown(), n);
    EXPECT_NEAR(k.player.time(), n / 60.0, 1e-4);
    EXPECT_EQ(k.prepared, 1);
    EXPECT_EQ(k.errors, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameAfterFrames, ::testing::Values(0, 1, 7, 45, 89));

TEST(VideoPlayer, AScreenshotAfterNFramesShowsPictureN) {
    PlayerKit k;
    auto& canvas = k.e.createObject("Canvas").addComponent<Canvas>();
    auto& raw = k.e.createObject("Video", &canvas.gameObject()).addComponent<RawImage>();
    raw.rectTransform().placeInParent({0, 0, 1080, 1920});
    raw.setTexture(k.texture);
    k.start(k.video(60, 30).string());
    k.e.runFrames(40);  // 40/60 s into a 30 fps video: picture 20
    const fs::path shot = k.te.dir.path() / "shot.png";
    std::string why;
    ASSERT_TRUE(k.e.require<Renderer>().saveScreenshot(shot, &why)) << why;
    auto picture = Texture::fromFile(shot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(video_test::readBars(*picture), 20);
}

// A pop-up over the video (a panel on a canvas drawn above it) holds its clock and picture from
// the frame after the one that showed it, and it plays on once the pop-up is gone. What does not
// hide it: a small panel beside it, a faint veil over it. Frames are drawn every frame here, as in
// a window.
struct Cover {
    const char* name;
    ScreenRect rect;
    float alpha;
    bool hides;
};

class VideoUnderAPopUp : public ::testing::TestWithParam<Cover> {};

namespace {

// The video's picture on a canvas, and a pop-up canvas above it holding one panel (returned).
Image& VideoAndPopUp(PlayerKit& k) {
    auto& canvas = k.e.createObject("Canvas").addComponent<Canvas>();
    auto& raw = k.e.createObject("Video", &canvas.gameObject()).addComponent<RawImage>();
    raw.rectTransform().placeInParent({140, 1200, 800, 400});
    raw.setTexture(k.texture);
    auto& popUpCanvas = k.e.createObject("PopUp").addComponent<Canvas>();
    popUpCanvas.setSortingLayerName(Canvas::kPopUpLayer);
    auto& panel = k.e.createObject("Panel", &popUpCanvas.gameObject()).addComponent<Image>();
    return panel;
}

}  // namespace

TEST_P(VideoUnderAPopUp, HoldsWhileHiddenAndPlaysOnAfter) {
    const Cover& cover = GetParam();
    PlayerKit k;
    k.e.setRendering(true);
    Image& panel = VideoAndPopUp(k);
    GameObject& popUp = *panel.gameObject().parent();
    panel.rectTransform().placeInParent(cover.rect);
    panel.setColor({0, 0, 0, cover.alpha});
    popUp.setActive(false);
    k.start(k.video(120).string());
    k.e.runFrames(10);
    EXPECT_EQ(k.player.frame(), 10);
    EXPECT_FALSE(k.player.hidden());

    popUp.setActive(true);
    k.e.frame();  // the frame that shows the pop-up
    EXPECT_EQ(k.player.frame(), 11);
    k.e.runFrames(20);
    EXPECT_EQ(k.player.hidden(), cover.hides);
    EXPECT_EQ(k.player.frame(), cover.hides ? 11 : 31);
    EXPECT_TRUE(k.player.isPlaying());

    popUp.setActive(false);
    k.e.frame();  // drawn without the pop-up; the video moves on from the next frame
    k.e.runFrames(5);
    EXPECT_FALSE(k.player.hidden());
    EXPECT_EQ(k.player.frame(), cover.hides ? 16 : 37);
    EXPECT_EQ(k.shown(), k.player.frame());
}

INSTANTIATE_TEST_SUITE_P(Covers, VideoUnderAPopUp,
                         ::testing::Values(Cover{"FullScreenDim", {0, 0, 1080, 1920}, 0.56f, true},
                                           Cover{"PanelOverTheVideo", {100, 1100, 880, 600}, 1.0f, true},
                                           Cover{"PanelBesideIt", {100, 100, 880, 600}, 1.0f, false},
                                           Cover{"FaintVeil", {0, 0, 1080, 1920}, 0.3f, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(VideoPlayer, AHeadlessRunThatDrawsNoFramesNeverHoldsIt) {
    PlayerKit k;  // rendering off: only saved pictures are drawn
    Image& panel = VideoAndPopUp(k);
    panel.rectTransform().placeInParent({0, 0, 1080, 1920});
    k.start(k.video(60).string());
    k.e.runFrames(5);
    k.e.require<Renderer>().renderOffscreen();  // a screenshot step: not a frame's own picture
    k.e.runFrames(5);
    EXPECT_FALSE(k.player.hidden());
    EXPECT_EQ(k.player.frame(), 10);
}

TEST(VideoPlayer, LoopsAndPausesAndStopsAtTheEndWithoutLooping) {
    PlayerKit k;
    k.start(k.video(10).string());
    k.e.runFrames(25);
    EXPECT_EQ(k.player.frame(), 25);
    EXPECT_EQ(k.shown(), 5);  // the sixth picture of the third loop
    k.player.pause();
    k.e.runFrames(10);
    EXPECT_EQ(k.player.frame(), 25);
    k.player.play();
    k.e.frame();
    EXPECT_EQ(k.player.frame(), 26);

    PlayerKit once;
    once.player.setLooping(false);
    once.start(once.video(10).string());
    once.e.runFrames(30);
    EXPECT_FALSE(once.player.isPlaying());
    EXPECT_EQ(once.ended, 1);
    EXPECT_EQ(once.shown(), 9);  // the last picture stays
    EXPECT_EQ(once.errors, 0);
}

TEST(VideoPlayer, PlaysOverHttpAndAnObjectDestroyedMidPlayEndsItsWorker) {
    PlayerKit k;
    const std::string bytes = slurp(k.video(30));
    web_test::HttpServer server([&](httplib::Server& s) {
        s.Get("/clip.mp4",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(bytes, "video/mp4"); });
    });
    k.start(server.url("/clip.mp4"));
    k.e.runFrames(12);
    EXPECT_EQ(k.shown(), 12);
    auto player = k.player.refAs<VideoPlayer>();
    k.e.destroy(k.player.gameObject());
    k.e.frame();
    EXPECT_FALSE(player.alive());
}

TEST(VideoPlayer, AStreamThatBreaksOffKeepsItsLastPicture) {
    PlayerKit k;
    const std::string bytes = slurp(k.video(120));
    web_test::RawServer server([&](const web_test::Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
               std::to_string(bytes.size()) + "\r\nConnection: close\r\n\r\n");
        c.send(bytes.substr(0, bytes.size() / 3));
    });
    k.player.setLooping(false);
    k.start(server.url("/clip.mp4"));
    k.e.runFrames(200);
    EXPECT_FALSE(k.player.isPlaying());
    EXPECT_GT(k.player.frame(), 0);
    EXPECT_LT(k.player.frame(), 119);
    // The last picture stays up (the one cut through may come out as a concealed copy of the one
    // before it).
    EXPECT_GE(k.shown(), k.player.frame() - 1);
    EXPECT_LE(k.shown(), k.player.frame());
    k.e.runFrames(30);
    EXPECT_GE(k.shown(), k.player.frame() - 1);
}

int linesWith(Engine& e, std::string_view text) {
    int n = 0;
    for (const auto& line : e.log().lines()) n += line.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(VideoPlayer, AStreamThatLiesAboutItsLengthIsReportedOnceHoweverOftenPlayIsAsked) {
    // The server promises 10 MB and closes after the first part of the file; the caller asks to
    // play on every frame, as a card that shows whatever is prepared does.
    PlayerKit k;
    const std::string bytes = slurp(k.video(120));
    web_test::RawServer server([&](const web_test::Connection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 10000000\r\n\r\n");
        c.send(bytes.substr(0, bytes.size() / 3));
    });
    k.start(server.url("/clip.mp4"));
    for (int i = 0; i < 300; ++i) {
        k.player.play();
        k.e.frame();
    }
    EXPECT_EQ(k.errors, 1) << k.lastError;
    EXPECT_EQ(linesWith(k.e, "VideoPlayer: cannot play "), 1);
    EXPECT_FALSE(k.player.isPlaying());
    EXPECT_FALSE(k.player.error().empty());
    // A new preparation starts afresh (and fails afresh, once).
    k.player.stop();
    k.player.play();
    k.e.runFrames(120);
    EXPECT_EQ(k.errors, 2);
}

TEST(VideoPlayer, LoopsFromAServerThatCannotSeek) {
    // HTTP/1.0 with no byte ranges (as "python3 -m http.server"): every request gets the whole file
    // from its start, so a loop must open the address again instead of seeking.
    PlayerKit k;
    const std::string bytes = slurp(k.video(90));  // far more than the reader keeps buffered
    std::atomic<int> requests{0};
    web_test::RawServer server([&](const web_test::Connection& c) {
        c.readRequest();
        ++requests;
        c.send("HTTP/1.0 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
               std::to_string(bytes.size()) + "\r\n\r\n");
        c.send(bytes);
    });
    k.start(server.url("/clip.mp4"));
    k.e.runFrames(200);
    EXPECT_TRUE(k.player.isPlaying()) << k.player.error();
    EXPECT_EQ(k.errors, 0) << k.lastError;
    EXPECT_EQ(k.ended, 0);
    EXPECT_EQ(k.player.frame(), 200) << "frames go on across loops";
    EXPECT_EQ(k.shown(), 200 % 90);
    EXPECT_EQ(requests.load(), 3) << "one request per loop";
}

struct Unplayable {
    std::string name;
    std::function<std::string(const fs::path& dir, int port)> url;
};

class VideoPlayerUnplayable : public ::testing::TestWithParam<Unplayable> {};

TEST_P(VideoPlayerUnplayable, ReportsOnceAndTheGameGoesOn) {
    PlayerKit k;
    web_test::HttpServer server([](httplib::Server& s) {
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Sale!</body></html>", "text/html");
        });
    });
    std::ofstream(k.te.dir.path() / "notes.txt") << "not a video at all\n";
    const std::string url = GetParam().url(k.te.dir.path(), server.port);
    k.player.setUrl(url);
    k.player.play();
    k.e.runFrames(3);
    EXPECT_FALSE(k.player.isPrepared());
    EXPECT_FALSE(k.player.isPlaying());
    EXPECT_EQ(k.errors, 1);
    EXPECT_FALSE(k.lastError.empty());
    EXPECT_TRUE(k.e.log().contains("VideoPlayer: cannot play "));
    EXPECT_EQ(k.player.frame(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, VideoPlayerUnplayable,
    ::testing::Values(
        Unplayable{"TextFile", [](const fs::path& d, int) { return "file://" + (d / "notes.txt").string(); }},
        Unplayable{"MissingFile", [](const fs::path& d, int) { return (d / "none.mp4").string(); }},
        Unplayable{"WebPage",
                   [](const fs::path&, int port) {
                       return "http://127.0.0.1:" + std::to_string(port) + "/page.html";
                   }},
        Unplayable{"NotFound",
                   [](const fs::path&, int port) {
                       return "http://127.0.0.1:" + std::to_string(port) + "/none.mp4";
                   }},
        Unplayable{"ServerDown",
                   [](const fs::path&, int) {
                       return "http://127.0.0.1:" + std::to_string(web_test::closedPort()) + "/clip.mp4";
                   }},
        Unplayable{"NoAddress", [](const fs::path&, int) { return std::string(); }}),
    [](const auto& p) { return p.param.name; });

}  // namespace
