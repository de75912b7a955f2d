// The analytics SDK's durable queue and batched upload against servers on 127.0.0.1: a batch
// leaves the queue only after a 2xx answer, a server answering 500 keeps it for a later try, a
// child process killed between append and upload loses nothing and the events arrive exactly once
// after the restart, a torn last line is skipped, and the queue is capped oldest first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "PluginFixture.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/RandomId.h"
#include "engine/web/LocalServers.h"
#include "plugin/AnalyticsManager.h"
#include "sdk/analytics/AnalyticsService.h"

using namespace TobrelPlugin;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// An ingest endpoint that keeps every batch it accepts and answers with the status it is told.
struct Ingest {
    std::mutex m;
    std::vector<json> batches;
    std::vector<std::string> keys;
    std::atomic<int> status{200};
    std::atomic<int> requests{0};
    web_test::HttpServer server{[this](httplib::Server& s) {
        s.Post("/analytics/batch", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            res.status = status.load();
            if (res.status / 100 != 2) return;
            std::lock_guard lock(m);
            batches.push_back(json::parse(req.body));
            keys.push_back(req.get_header_value("X-Api-Key"));
        });
    }};
    std::string url() const { return server.url("/analytics/batch"); }
    /// Every event name received, in order, over all batches.
    std::vector<std::string> names() {
        std::lock_guard lock(m);
        std::vector<std::string> out;
        for (auto& b : batches)
            for (auto& e : b["events"]) out.push_back(e["name"]);
        return out;
    }
    std::size_t batchCount() {
        std::lock_guard lock(m);
        return batches.size();
    }
};

sdk::analytics::AnalyticsService& service(engine::Engine& e) {
    return e.require<sdk::analytics::AnalyticsService>();
}

}  // namespace

TEST(AnalyticsUpload, ABatchGoesAsJsonWithTheKeyAndLeavesTheQueueOnlyAfterA2xx) {
    Ingest ingest;
    testing_support::TestEngine t;
    auto& a = *plugin_test::bootRoot(*t, ingest.url()).analytics();
    a.LogEvent("Level Started", {"Action", "1"});
    a.LogEvent("Level Completed", {"Action", "1"});
    ASSERT_TRUE(
        plugin_test::framesUntil(*t, [&] { return ingest.batchCount() == 1 && !service(*t).uploading(); }));
    EXPECT_EQ(ingest.names(), (std::vector<std::string>{"Level Started", "Level Completed"}));
    EXPECT_EQ(ingest.keys[0], t->config().getString("flurry_android_api_key"));
    const json& b = ingest.batches[0];
    EXPECT_EQ(b["app"], "com.tobrel.tessaro");
    EXPECT_EQ(b["dropped"], 0);
    EXPECT_EQ(b["events"][0]["parameters"], json({{"Action", "1"}}));
    EXPECT_EQ(service(*t).queued(), 0u);
    std::string left;
    engine::readFile(t->dataDir() / "analytics" / "queue.jsonl", left);
    EXPECT_EQ(left, "") << "the queue file is emptied too";
    t->runFrames(120);
    EXPECT_EQ(ingest.requests.load(), 1) << "nothing is sent twice";
}

TEST(AnalyticsUpload, AServerAnsweringOtherThan2xxKeepsTheBatchUntilItIsTaken) {
    // A 3xx that names no other place is no answer that the batch arrived, as a 5xx is not.
    struct Case {
        int status;
        const char* logged;
    } cases[] = {{500, "Analytics: upload failed (HTTP/1.1 500"},
                 {300, "Analytics: upload failed (HTTP 300)"}};
    for (const auto& [status, logged] : cases) {
        SCOPED_TRACE(status);
        Ingest ingest;
        ingest.status = status;
        testing_support::TestEngine t;
        auto& a = *plugin_test::bootRoot(*t, ingest.url()).analytics();
        a.LogEvent("Next Pressed", {"Action", "5"});
        ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return service(*t).failedUploads() >= 2; }))
            << "tried again after the first failure";
        EXPECT_EQ(service(*t).queued(), 1u);
        EXPECT_TRUE(t->log().contains(logged)) << "a warning, not an error line that would be reported again";
        for (auto& l : t->log().lines()) EXPECT_NE(l.kind, engine::LogKind::Error) << l.text;
        ingest.status = 200;
        a.LogEvent("Back From Level", {"Action", "5"});
        ASSERT_TRUE(plugin_test::framesUntil(
            *t, [&] { return service(*t).queued() == 0 && !service(*t).uploading(); }));
        EXPECT_EQ(ingest.names(), (std::vector<std::string>{"Next Pressed", "Back From Level"}));
    }
}

TEST(AnalyticsUpload, EventsOfAKilledProcessArriveExactlyOnceAfterTheRestart) {
    testing_support::TempDir data;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child queues three events, says so and waits to be killed before any upload.
        ::close(ready[0]);
        engine::Engine e(testing_support::testOptions(data.path()));
        auto& a = *plugin_test::bootRoot(e, "http://127.0.0.1:9/unused").analytics();
        a.LogEvent("Play Button Clicked");
        a.LogEvent("Level Started", {"Action", "7"});
        a.LogEvent("Level Completed", {"Action", "7"});
        const char ok = 'k';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    Ingest ingest;
    {
        engine::Engine e(testing_support::testOptions(data.path()));
        plugin_test::bootRoot(e, ingest.url());
        ASSERT_TRUE(
            plugin_test::framesUntil(e, [&] { return service(e).queued() == 0 && !service(e).uploading(); }));
        e.runFrames(60);
    }
    EXPECT_EQ(ingest.names(),
              (std::vector<std::string>{"Play Button Clicked", "Level Started", "Level Completed"}));
    {
        engine::Engine e(testing_support::testOptions(data.path()));
        plugin_test::bootRoot(e, ingest.url());
        e.runFrames(120);
        EXPECT_EQ(service(e).queued(), 0u);
    }
    EXPECT_EQ(ingest.requests.load(), 1) << "uploaded exactly once";
}

TEST(AnalyticsUpload, ATornLastLineIsSkippedAndTheRestIsSent) {
    Ingest ingest;
    testing_support::TempDir data;
    const fs::path queue = data.path() / "analytics" / "queue.jsonl";
    fs::create_directories(queue.parent_path());
    const std::string good = R"({"id":"a","type":"event","name":"Kept","parameters":{}})";
    const std::string other = R"({"id":"b","type":"event","name":"Also kept","parameters":{}})";
    ASSERT_TRUE(engine::writeFileAtomically(
        queue, good + "\n" + "not json\n" + other + "\n" + R"({"id":"c","type":"event","na)"));
    engine::Engine e(testing_support::testOptions(data.path()));
    plugin_test::bootRoot(e, ingest.url());
    EXPECT_TRUE(e.log().contains("Analytics: skipped 2 damaged lines of the event queue"));
    ASSERT_TRUE(plugin_test::framesUntil(e, [&] { return ingest.batchCount() == 1; }));
    EXPECT_EQ(ingest.names(), (std::vector<std::string>{"Kept", "Also kept"}));
}

TEST(AnalyticsUpload, TheQueueIsCappedOldestFirstAndTheDropsAreReported) {
    Ingest ingest;
    testing_support::TestEngine t;
    t->config().set("analytics_queue_limit", 3);
    auto& a = *plugin_test::bootRoot(*t).analytics();  // no ingest address yet: the queue fills
    for (int i = 1; i <= 5; ++i) a.LogEvent("Level Started", {"Action", std::to_string(i)});
    EXPECT_EQ(service(*t).queued(), 3u);
    EXPECT_TRUE(t->log().contains("Analytics: the event queue is full (3); dropped the oldest 1 event"));
    t->config().set("analytics_ingest_url", ingest.url());
    ASSERT_TRUE(
        plugin_test::framesUntil(*t, [&] { return service(*t).queued() == 0 && !service(*t).uploading(); }));
    ASSERT_EQ(ingest.batchCount(), 1u);
    EXPECT_EQ(ingest.batches[0]["dropped"], 2);
    std::vector<std::string> actions;
    for (auto& ev : ingest.batches[0]["events"]) actions.push_back(ev["parameters"]["Action"]);
    EXPECT_EQ(actions, (std::vector<std::string>{"3", "4", "5"}));
}

TEST(AnalyticsUpload, BatchesHoldAtMostTheBatchSize) {
    Ingest ingest;
    testing_support::TestEngine t;
    t->config().set("analytics_batch_size", 4);
    auto& a = *plugin_test::bootRoot(*t).analytics();
    for (int i = 0; i < 10; ++i) a.LogEvent("E" + std::to_string(i));
    t->config().set("analytics_ingest_url", ingest.url());
    ASSERT_TRUE(
        plugin_test::framesUntil(*t, [&] { return service(*t).queued() == 0 && !service(*t).uploading(); }));
    ASSERT_EQ(ingest.batchCount(), 3u);
    EXPECT_EQ(ingest.batches[0]["events"].size(), 4u);
    EXPECT_EQ(ingest.batches[2]["events"].size(), 2u);
    EXPECT_EQ(ingest.names().size(), 10u);
}

TEST(AnalyticsUpload, EveryBatchNamesItsInstallationTheSameFromRunToRun) {
    Ingest ingest;
    testing_support::TempDir data, otherData;
    // One engine at a time, as one process after another: the same data folder twice, then
    // another installation.
    for (const auto* dir : {&data, &data, &otherData}) {
        const std::size_t before = ingest.batchCount();
        engine::Engine e(testing_support::testOptions(dir->path()));
        plugin_test::bootRoot(e, ingest.url()).analytics()->LogEvent("Level Started", {"Action", "1"});
        ASSERT_TRUE(plugin_test::framesUntil(
            e, [&] { return ingest.batchCount() == before + 1 && !service(e).uploading(); }));
    }
    std::lock_guard lock(ingest.m);
    const std::string first = ingest.batches[0].value("installId", "");
    EXPECT_TRUE(engine::isUuidText(first)) << first;
    EXPECT_EQ(ingest.batches[1].value("installId", ""), first);
    EXPECT_NE(ingest.batches[0]["events"][0]["session"], ingest.batches[1]["events"][0]["session"]);
    const std::string another = ingest.batches[2].value("installId", "");
    EXPECT_TRUE(engine::isUuidText(another));
    EXPECT_NE(another, first);
}
