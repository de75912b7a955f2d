// Utilities against a local server: the three-source fetch in its order (cache, server when the
// network is reachable, built-in assets), the cache filled before the action runs, the action
// called exactly once whatever fails, GET handing over failures, and the probe stopping at the
// first site that answers.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "PluginFixture.h"
#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/web/LocalServers.h"
#include "engine/web/Web.h"
#include "plugin/Utilities.h"

using namespace TobrelPlugin;
namespace fs = std::filesystem;

namespace {

// A built-in asset that exists in the source tree's assets folder.
constexpr const char* kBuiltIn = "Resources/Json/save.json";

struct Fetch {
    int calls = 0;
    engine::WebRequestPtr got;
    bool cachedBeforeAction = false;
};

struct UtilitiesFixture : ::testing::Test {
    testing_support::TestEngine t;
    std::atomic<int> hits{0};
    std::atomic<bool> failEverything{false};  // every file answers 500
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            if (req.matches[1] == "broken.txt" || failEverything) {
                res.status = 500;
                res.set_content("server trouble", "text/plain");
            } else {
                res.set_content("server copy of " + std::string(req.matches[1]), "text/plain");
            }
        });
        s.Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("ok", "text/plain");
        });
    }};
    PluginManager* root = nullptr;
    std::vector<std::string> sink;

    void SetUp() override {
        root = &plugin_test::bootRoot(*t);
        root->logObserved.add([this](std::string_view line) { sink.emplace_back(line); });
    }
    fs::path data() { return t->require<engine::Files>().persistentDataPath(); }
    /// Runs one fetch to its end.
    Fetch fetch(const std::string& path, bool network) {
        t->config().set("network", network ? "on" : "off");
        Fetch f;
        Utilities::GetDataFromCacheOrInternetOrAssets(server.url("/files"), path,
                                                      [&, path](engine::WebRequestPtr r) {
                                                          ++f.calls;
                                                          f.got = r;
                                                          f.cachedBeforeAction = fs::exists(data() / path);
                                                      });
        EXPECT_TRUE(plugin_test::framesUntil(*t, [&] { return f.calls > 0; }));
        t->runFrames(3);  // a second call would show here
        return f;
    }
    bool logged(const std::string& start) {
        for (const auto& l : sink)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
};

}  // namespace

TEST_F(UtilitiesFixture, ACachedPathIsServedWithoutARequest) {
    ASSERT_TRUE(engine::writeFileAtomically(data() / "levels/pack.txt", "cached copy"));
    Fetch f = fetch("levels/pack.txt", true);
    EXPECT_EQ(f.calls, 1);
    ASSERT_TRUE(f.got);
    EXPECT_EQ(f.got->text(), "cached copy");
    EXPECT_EQ(hits, 0) << "the server holds a newer copy but is not asked";
}

TEST_F(UtilitiesFixture, WithoutCacheOrNetworkTheBuiltInCopyComesWithoutARequest) {
    Fetch f = fetch(kBuiltIn, false);
    EXPECT_EQ(f.calls, 1);
    ASSERT_TRUE(f.got);
    EXPECT_EQ(f.got->error(), "");
    EXPECT_NE(f.got->text().find("Level"), std::string::npos);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(logged("File not found at " + (data() / kBuiltIn).string()));
    EXPECT_FALSE(logged("Downloading from "));
}

TEST_F(UtilitiesFixture, AFailingServerFallsBackToTheBuiltInCopyAndCachesNothing) {
    // The server answers 500: the built-in copy when there is one, else nothing at all.
    failEverything = true;
    struct Case {
        const char* path;
        bool builtIn;
    } cases[] = {{"broken.txt", false}, {kBuiltIn, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        hits = 0;
        sink.clear();
        Fetch f = fetch(c.path, true);
        EXPECT_EQ(f.calls, 1);
        EXPECT_EQ(hits, 1);
        EXPECT_TRUE(logged("Downloading from " + server.url("/files/" + std::string(c.path))));
        EXPECT_FALSE(fs::exists(data() / c.path)) << "a failed download caches nothing";
        if (!c.builtIn) {
            EXPECT_FALSE(f.got);
            continue;
        }
        ASSERT_TRUE(f.got);
        EXPECT_EQ(f.got->error(), "");
        std::string shipped;
        ASSERT_TRUE(engine::readFile(fs::path(TESSARO_SOURCE_DIR) / "assets" / c.path, shipped));
        EXPECT_EQ(f.got->text(), shipped);
    }
}

TEST_F(UtilitiesFixture, AServerCopyIsCachedBeforeTheActionAndServesTheNextFetch) {
    // Paths as callers join them, blanks included: requested (encoded once), saved under the name.
    for (const std::string path : {"bonus/levels/pack.json", "Levels/My Pack.json"}) {
        const int before = hits;
        Fetch first = fetch(path, true);
        EXPECT_EQ(first.calls, 1);
        ASSERT_TRUE(first.got) << path;
        EXPECT_EQ(first.got->text(), "server copy of " + path);
        EXPECT_TRUE(first.cachedBeforeAction) << "saved, folders made, before the action ran";
        std::string saved;
        ASSERT_TRUE(engine::readFile(data() / path, saved));
        EXPECT_EQ(saved, "server copy of " + path);
        EXPECT_TRUE(logged("Saved " + path));

        Fetch second = fetch(path, true);
        ASSERT_TRUE(second.got) << path;
        EXPECT_EQ(second.got->text(), "server copy of " + path);
        EXPECT_EQ(hits, before + 1) << "the second fetch came from the cache";
    }
}

TEST_F(UtilitiesFixture, TheActionRunsOnceAlsoWhenSavingOrThePathFails) {
    // A folder stands where the cache file would go: the save fails, the data is still handed over.
    fs::create_directories(data() / "blocked.txt" / "inside");
    Fetch blocked = fetch("blocked.txt", true);
    EXPECT_EQ(blocked.calls, 1);
    ASSERT_TRUE(blocked.got);
    EXPECT_EQ(blocked.got->text(), "server copy of blocked.txt");
    EXPECT_FALSE(logged("Saved blocked.txt"));

    for (const char* bad : {"../outside.txt", "/etc/hostname", "", "a/../../b"}) {
        SCOPED_TRACE(bad);
        Fetch f = fetch(bad, true);
        EXPECT_EQ(f.calls, 1);
        EXPECT_FALSE(f.got);
    }
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(t->log().contains("leaves the data folder"));
    EXPECT_FALSE(Utilities::SaveTextInPersistantStorage("../escape.txt", "x"));
    EXPECT_FALSE(fs::exists(data().parent_path() / "escape.txt"));
    EXPECT_TRUE(Utilities::SaveTextInPersistantStorage("notes/a.txt", "héllo"));
    std::string text;
    ASSERT_TRUE(engine::readFile(data() / "notes/a.txt", text));
    EXPECT_EQ(text, "héllo");  // as given: no byte-order mark
}

TEST_F(UtilitiesFixture, GetHandsOverEveryOutcome) {
    std::vector<engine::WebRequestPtr> got;
    Utilities::SendGetRequest(server.url("/files/a.txt"), [&](engine::WebRequestPtr r) { got.push_back(r); });
    Utilities::SendGetRequest(server.url("/files/broken.txt"),
                              [&](engine::WebRequestPtr r) { got.push_back(r); });
    ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return got.size() == 2; }));
    t->runFrames(3);
    ASSERT_EQ(got.size(), 2u);
    // Two requests in flight at once finish in either order: each answer is found by its address.
    if (got[0]->url() != server.url("/files/a.txt")) std::swap(got[0], got[1]);
    ASSERT_EQ(got[0]->url(), server.url("/files/a.txt"));
    ASSERT_EQ(got[1]->url(), server.url("/files/broken.txt"));
    EXPECT_EQ(got[0]->text(), "server copy of a.txt");
    EXPECT_EQ(got[1]->responseCode(), 500);
    EXPECT_NE(got[1]->error(), "");
    EXPECT_TRUE(logged("Sending GET request to " + server.url("/files/a.txt")));
}

TEST_F(UtilitiesFixture, TheProbeStopsAtTheFirstSiteThatAnswers) {
    const std::string down = "http://127.0.0.1:" + std::to_string(web_test::closedPort()) + "/";
    struct Case {
        std::vector<std::string> sites;
        bool answer;
        int requests;  // reaching the local server
    };
    const Case cases[] = {
        {{server.url("/probe"), server.url("/probe"), server.url("/probe")}, true, 1},
        {{down, server.url("/probe"), server.url("/probe")}, true, 1},
        {{down, down, server.url("/probe")}, true, 1},
        {{down, server.url("/files/broken.txt"), down}, false, 1},
    };
    for (const auto& c : cases) {
        hits = 0;
        for (int i = 0; i < 3; ++i)
            t->config().set("internet_probe_site_" + std::to_string(i + 1), c.sites[i]);
        int calls = 0;
        bool answer = !c.answer;
        Utilities::CheckInternetConnection([&](bool ok) {
            ++calls;
            answer = ok;
        });
        ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return calls > 0; }));
        t->runFrames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(hits, c.requests);
    }
}

// Without the plugin root there is no owner for a routine: nothing is requested or saved, and the
// fetch and the probe still answer once, at once.
TEST(UtilitiesWithoutRoot, AnswerOnceWithNothing) {
    testing_support::TestEngine t;
    ASSERT_FALSE(PluginManager::Instance());
    int fetched = 0, probed = 0;
    engine::WebRequestPtr got = std::make_shared<engine::WebRequest>("x", engine::WebRequest::Method::Get,
                                                                     engine::WebRequest::Kind::Data);
    bool answer = true;
    Utilities::GetDataFromCacheOrInternetOrAssets("http://127.0.0.1:1", "a.txt",
                                                  [&](engine::WebRequestPtr r) {
                                                      ++fetched;
                                                      got = r;
                                                  });
    Utilities::CheckInternetConnection([&](bool ok) {
        ++probed;
        answer = ok;
    });
    t->runFrames(3);
    EXPECT_EQ(fetched, 1);
    EXPECT_FALSE(got);
    EXPECT_EQ(probed, 1);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(Utilities::SaveTextInPersistantStorage("a.txt", "x"));
    EXPECT_FALSE(fs::exists(t->require<engine::Files>().persistentDataPath() / "a.txt"));
}
