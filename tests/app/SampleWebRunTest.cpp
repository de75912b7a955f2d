// The sample scene's web buttons against the studio dev server serving the demo bundle the build made:
// through the real executable, the bundle button downloads the scene bundle once and opens its
// scene (a second run opens the kept copy without a request); in the engine, the fetch button is
// served by the server and then by the device's cache, and the probe answers from its first site.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "plugin/PluginFixture.h"
#include "scenes/PluginSampleScene.h"
#include "scenes/PluginSampleWeb.h"
#include "support/ProgramRun.h"
#include "support/StudioServerRun.h"
#include "support/TestEngine.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// The studio dev server program, serving the dev-server content and, after it, the demo bundles
/// the build made, on a port of the test's own.
struct DevServer {
    testing_support::TempDir work;
    testing_support::StudioServerRun run{fs::path(TESSARO_SOURCE_DIR) / "assets/dev-server",
                                         work.path(),
                                         {fs::path(TESSARO_BINARY_DIR) / "dev-server"}};
    std::string bundle;
    DevServer() {
        const fs::path built = fs::path(TESSARO_BINARY_DIR) / "dev-server/bundles/demo-scene.bundle";
        EXPECT_TRUE(engine::readFile(built, bundle)) << built;
        EXPECT_GT(run.port(), 0) << "the studio dev server did not start";
    }
    std::string url(const std::string& path) const { return run.origin() + path; }
    int bundleRequests() const { return run.requests("GET /bundles/demo-scene.bundle 200"); }
    int probes() const { return run.requests("GET /health 200"); }
};

struct AppRun {
    testing_support::ProgramRun program;
    json state;
};

AppRun runTessaro(const testing_support::TempDir& dir, const DevServer& server, const json& script) {
    const auto settingsFile = dir.path() / "settings.json";
    const auto scriptFile = dir.path() / "steps.json";
    const auto stateFile = dir.path() / "state.json";
    const json settings = {{"storage_server_url", server.url("")},
                           {"network", "on"},
                           {"internet_probe_site_1", server.url("/health")}};
    std::ofstream(settingsFile) << settings.dump();
    json steps = script;
    steps.push_back({{"dump", stateFile.string()}});
    std::ofstream(scriptFile) << steps.dump();
    AppRun run;
    run.program =
        testing_support::runProgram(std::string(TESSARO_BINARY_DIR) + "/app/tessaro",
                                    {"--headless", "--data-dir", (dir.path() / "data").string(), "--settings",
                                     settingsFile.string(), "--script", scriptFile.string()});
    std::string text;
    if (engine::readFile(stateFile, text)) run.state = json::parse(text, nullptr, false);
    return run;
}

bool says(const AppRun& run, const std::string& line) {
    return run.program.out.find(line) != std::string::npos;
}

}  // namespace

TEST(SampleWebRun, TheBundleButtonDownloadsTheDemoSceneOnceAndOpensIt) {
    DevServer server;
    testing_support::TempDir dir;
    const json script = json::array({
        {{"load", "PluginSampleScene"}},
        {{"tap", "BundleDownloadButton"}},
        {{"wait", {{"shown", "Canvas/PlayButton"}, {"seconds", 30}}}},
    });
    const AppRun first = runTessaro(dir, server, script);
    ASSERT_EQ(first.program.code, 0) << first.program.out;
    EXPECT_EQ(first.state.value("scene", ""), "BundleDemoScene") << first.program.out;
    EXPECT_TRUE(says(first, "PluginSample: Bundle Download: downloading demo-scene.bundle"));
    EXPECT_TRUE(says(first, "PluginSample: Bundle Download: loaded 4 assets, opening BundleDemoScene"))
        << first.program.out;
    EXPECT_EQ(server.bundleRequests(), 1);
    std::string kept;
    ASSERT_TRUE(engine::readFile(dir.path() / "data/DownloadedAssetBundles/demo-scene.bundle", kept));
    EXPECT_EQ(kept, server.bundle);

    const AppRun second = runTessaro(dir, server, script);
    ASSERT_EQ(second.program.code, 0) << second.program.out;
    EXPECT_EQ(second.state.value("scene", ""), "BundleDemoScene");
    EXPECT_TRUE(says(second, "PluginSample: Bundle Download: opening the kept copy"));
    EXPECT_EQ(server.bundleRequests(), 1) << "the kept copy opened without a request";
}

TEST(SampleWebRun, TheFetchButtonIsServedOnceThenCachedAndTheProbeAnswers) {
    DevServer server;
    testing_support::TestEngine t;
    auto& c = t->config();
    c.set("network", "on");
    c.set("storage_server_url", server.url(""));
    c.set("internet_probe_site_1", server.url("/health"));
    tessaro::RegisterPluginSampleScene(*t);
    t->loadSceneNow("PluginSampleScene");
    auto* outcome = t->find("Canvas/Result/Outcome");
    ASSERT_TRUE(outcome);
    auto* label = outcome->getComponent<engine::Label>();
    auto press = [&](const char* button, const std::string& expect) {
        auto* b = t->find(std::string("Canvas/Services/") + button);
        ASSERT_TRUE(b) << button;
        b->getComponent<engine::Button>()->onClick().invoke();
        EXPECT_TRUE(
            plugin_test::framesUntil(*t, [&] { return label->text().find(expect) != std::string::npos; }))
            << button << " shows " << label->text();
    };
    press("WebFetchButton", "from the server (now cached): \"3\"");
    press("WebFetchButton", "from the device's cache: \"3\"");
    press("InternetCheckButton", "handler(true)");
    // (The more-apps catalogue reads the same version file, so the server's count says nothing here;
    // the second answer's address is the cache file's.)
    std::string cached;
    ASSERT_TRUE(engine::readFile(t->require<engine::Files>().persistentDataPath() / tessaro::kSampleFetchPath,
                                 cached));
    EXPECT_EQ(cached, "3");
    EXPECT_EQ(server.probes(), 1) << "the first site answered";
}
