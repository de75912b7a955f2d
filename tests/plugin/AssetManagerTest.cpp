// AssetManager against a local server: the first request downloads with rising progress and keeps
// the file, later requests load it without asking the server, names and folders behave as the
// game's code expects, a downloaded scene bundle opens its scene, and a bad download is never kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PluginFixture.h"
#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Label.h"
#include "engine/web/LocalServers.h"
#include "plugin/AssetManager.h"
#include "plugin/Utilities.h"
#include "support/BundleFixtures.h"

using namespace TobrelPlugin;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string sceneBundleBytes() {
    return bundle_test::zipOf(
        {{"manifest.json",
          bundle_test::manifest("shown", "scenes",
                                json::array({{{"name", "Dot"}, {"type", "texture"}, {"path", "dot.png"}}}),
                                json::array({"scenes/shown.json"}))},
         {"dot.png", bundle_test::pngOf(64, 64, engine::Color::red())},
         {"scenes/shown.json", R"({"name": "ShownScene", "objects": [
             {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
              "camera": {"orthographicSize": 9.6, "background": "#000000"}},
             {"name": "Canvas", "canvas": {}, "children": [
               {"name": "Dot", "rectTransform": {"sizeDelta": [400, 400]}, "image": {"picture": {"asset": "Dot"}}},
               {"name": "Title", "rectTransform": {"anchoredPosition": [0, 600], "sizeDelta": [900, 120]},
                "label": {"text": "Shown from a bundle"}}]}]})"}});
}

struct ManagerFixture : ::testing::Test {
    testing_support::TestEngine t;
    std::atomic<int> hits{0};
    const std::string assets = bundle_test::zipOf(bundle_test::assetsBundle());
    const std::string scenes = sceneBundleBytes();
    // Bundles are sent in 16 pieces with a pause between them, so that a download spans frames.
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Get("/bundles/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            const std::string name = req.matches[1];
            if (name == "missing.bundle") {
                res.status = 404;
                res.set_content("no such bundle", "text/plain");
                return;
            }
            if (name == "garbage.bundle") {
                res.set_content("this is not an archive", "application/octet-stream");
                return;
            }
            const std::string* body = name == "scenes.bundle" ? &scenes : &assets;
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t piece = body->size() / 16 + 1;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                         sink.write(body->data() + offset,
                                                    std::min(piece, body->size() - offset));
                                         return true;
                                     });
        });
    }};
    PluginManager* root = nullptr;

    void SetUp() override { root = &plugin_test::bootRoot(*t); }
    fs::path folder() { return t->require<engine::Files>().persistentDataPath() / "DownloadedAssetBundles"; }
    std::shared_ptr<AssetManager> manager() { return root->GetAssetManager(server.url("/bundles/")); }
    /// Starts the routine on the root and runs frames until it has ended.
    void run(engine::Routine routine) {
        engine::RoutineId id = Utilities::StartRoutine(std::move(routine));
        ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return !t->routines().isRunning(id); }));
    }
};

}  // namespace

TEST_F(ManagerFixture, FirstRequestDownloadsWithRisingProgressThenTheFileServes) {
    auto m = manager();
    std::vector<int> progress;
    m->downloadProgress.add([&](int p) { progress.push_back(p); });
    run(m->DownloadOrLoadAssetBundle("demo.bundle"));

    EXPECT_EQ(hits, 1);
    EXPECT_EQ(m->uri, server.url("/bundles/demo.bundle"));
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), progress.front()) << "the percentages rise";
    EXPECT_LT(progress.back(), 100) << "not raised at completion";
    std::string stored;
    ASSERT_TRUE(engine::readFile(folder() / "demo.bundle", stored));
    EXPECT_EQ(stored, assets) << "the body unchanged";
    ASSERT_TRUE(m->assetBundle);
    EXPECT_EQ(m->GetAssetNames(), (std::vector<std::string>{"Logo", "Greeting", "Beep", "Song", "Blob"}));
    EXPECT_EQ(m->LoadAsset("Greeting")->text(), "Hello, bundle");
    EXPECT_TRUE(t->log().contains("bundle path " + folder().string() + "/demo.bundle"));
    EXPECT_TRUE(t->log().contains("assetBundle demo (AssetBundle: assets, 5 assets, 0 scenes)"));

    // A second manager finds the file: no request, no progress event, loaded after one frame.
    auto again = manager();
    int events = 0;
    again->downloadProgress.add([&](int) { ++events; });
    engine::RoutineId id = Utilities::StartRoutine(again->DownloadOrLoadAssetBundle("demo.bundle"));
    EXPECT_TRUE(again->assetBundle);
    EXPECT_TRUE(t->routines().isRunning(id)) << "waits one frame before it reports";
    t->frame();
    EXPECT_FALSE(t->routines().isRunning(id));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(again->uri, server.url("/bundles/")) << "the base address is kept when nothing is downloaded";
    EXPECT_TRUE(t->log().contains("file demo.bundle"));

    // Unloading empties the assets; a new request loads the file again.
    auto greeting = again->LoadAsset("Greeting");
    again->UnloadAssets();
    EXPECT_FALSE(again->assetBundle);
    EXPECT_FALSE(greeting->loaded());
    EXPECT_TRUE(again->GetAssetNames().empty());
    run(again->DownloadOrLoadAssetBundle("demo.bundle"));
    EXPECT_TRUE(again->assetBundle);
    EXPECT_EQ(hits, 1);
}

TEST_F(ManagerFixture, TheFolderNamesAndEmptyAnswersBehaveAsDocumented) {
    auto m = manager();
    EXPECT_TRUE(m->GetAssetNames().empty());
    EXPECT_FALSE(m->LoadAsset("Logo")) << "no load request yet";
    EXPECT_EQ(m->localStoragePath,
              (t->require<engine::Files>().persistentDataPath() / "DownloadedAssetBundles").string());

    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_FALSE(m->IsBundlePresent("demo.bundle"));
    EXPECT_TRUE(fs::is_directory(folder())) << "made by the first look";

    ASSERT_TRUE(engine::writeFileAtomically(folder() / "Demo.bundle", "x"));
    EXPECT_FALSE(m->IsBundlePresent("demo.bundle")) << "names are case-sensitive";
    EXPECT_TRUE(m->IsBundlePresent("Demo.bundle"));
    EXPECT_TRUE(t->log().contains("file Demo.bundle"));

    auto other = root->GetAssetManager(server.url("/bundles/"));
    EXPECT_NE(other, m) << "each call makes a new manager";

    for (const char* bad : {"", "..", "a/b", "../demo.bundle", "a\\b"}) {
        SCOPED_TRACE(bad);
        run(m->DownloadOrLoadAssetBundle(bad));
    }
    run(m->DownloadOrLoadAssetBundle(std::string("a\0b", 3)));
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(t->log().contains("AssetManager: refused the bundle name"));
}

TEST_F(ManagerFixture, ADownloadedSceneBundleOpensItsScene) {
    auto m = manager();
    run(m->DownloadOrLoadAssetBundle("scenes.bundle"));
    ASSERT_TRUE(m->assetBundle);
    ASSERT_TRUE(m->assetBundle->isSceneBundle());
    const std::string before = t->activeSceneName();
    m->LoadSceneFromBundle();
    ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return t->activeSceneName() == "ShownScene"; }));
    EXPECT_NE(before, "ShownScene");
    auto* title = t->find("Canvas/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getComponent<engine::Label>()->text(), "Shown from a bundle");
    EXPECT_TRUE(PluginManager::Instance()) << "the root survived the load";
    auto& r = t->require<engine::Renderer>();
    ASSERT_TRUE(r.renderOffscreen());
    EXPECT_EQ(r.offscreenPixel(540, 960), engine::Color::red()) << "the bundle's picture is drawn";

    // An assets bundle has no scene to open.
    auto plain = manager();
    run(plain->DownloadOrLoadAssetBundle("demo.bundle"));
    ASSERT_TRUE(plain->assetBundle);
    const int loads = t->sceneLoadCount();
    plain->LoadSceneFromBundle();
    t->runFrames(3);
    EXPECT_EQ(t->sceneLoadCount(), loads);
    EXPECT_EQ(t->activeSceneName(), "ShownScene");
}

TEST_F(ManagerFixture, ABadDownloadIsNeverKept) {
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c :
         {Case{"garbage.bundle", "cannot open the asset bundle 'garbage.bundle': not a ZIP archive"},
          Case{"missing.bundle", "the download of 'missing.bundle' failed"}}) {
        SCOPED_TRACE(c.name);
        hits = 0;
        auto m = manager();
        for (int attempt = 0; attempt < 2; ++attempt) {
            run(m->DownloadOrLoadAssetBundle(c.name));
            EXPECT_FALSE(m->assetBundle);
            EXPECT_FALSE(fs::exists(folder() / c.name));
            EXPECT_EQ(m->uri, server.url("/bundles/") + c.name) << "the same address on every attempt";
        }
        EXPECT_EQ(hits, 2) << "each request downloads again";
        EXPECT_TRUE(t->log().contains(c.says));
    }
}
