// Analytics through the real SDK stand-in: the three LogEvent forms (map built pairwise, the log
// sink's lines), development builds sending nothing, a repeated parameter failing only its event,
// error lines reported, an unstarted client keeping events in memory, calls from other threads.
#include <gtest/gtest.h>

#include <thread>

#include "PluginFixture.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/TimeText.h"
#include "engine/platform/Platform.h"
#include "plugin/AnalyticsManager.h"
#include "sdk/analytics/AnalyticsService.h"

using namespace TobrelPlugin;
using nlohmann::json;

namespace {

struct AnalyticsFixture : ::testing::Test {
    testing_support::TestEngine t;
    std::vector<std::string> sink;

    Analytics::AnalyticsManager& boot() {
        PluginManager& root = plugin_test::bootRoot(*t);
        root.logObserved.add([this](std::string_view line) { sink.emplace_back(line); });
        return *root.analytics();
    }
    json sent() { return t->require<sdk::analytics::AnalyticsService>().sentAsJson(); }
    /// The records in the queue file, oldest first.
    std::vector<json> queueFile() {
        std::string text;
        engine::readFile(t->dataDir() / "analytics" / "queue.jsonl", text);
        std::vector<json> out;
        std::size_t pos = 0;
        while (pos < text.size()) {
            auto nl = text.find('\n', pos);
            out.push_back(json::parse(text.substr(pos, nl - pos)));
            pos = nl + 1;
        }
        return out;
    }
};

}  // namespace

TEST_F(AnalyticsFixture, EachFormSendsItsEventAndHandsItsLineToTheSink) {
    auto& a = boot();
    struct Case {
        std::function<void()> call;
        json event;
        std::string line;
    } cases[] = {
        {[&] { a.LogEvent("Play Button Clicked"); },
         {{"name", "Play Button Clicked"}, {"parameters", json::object()}},
         "Analytics Event : Play Button Clicked"},
        {[&] {
             a.LogEvent("Rate_Us", {"feedback", "Later"});
         },
         {{"name", "Rate_Us"}, {"parameters", {{"feedback", "Later"}}}},
         "Analytics Event : Rate_Us, feedback, Later"},
        {[&] {
             a.LogEvent("Level Started", {"Action", "12", "Stray"});
         },
         {{"name", "Level Started"}, {"parameters", {{"Action", "12"}}}},
         "Analytics Event : Level Started, Action, 12, Stray"},
        {[&] { a.LogEvent("Shop Opened", std::vector<std::string>{}); },
         {{"name", "Shop Opened"}, {"parameters", json::object()}},
         "Analytics Event : Shop Opened, "},
        {[&] { a.LogEvent("Level Timer", true); },
         {{"name", "Level Timer"}, {"parameters", json::object()}, {"timed", true}},
         "Analytics Event : Level Timer, True"},
        {[&] { a.LogEvent("Untimed", false); },
         {{"name", "Untimed"}, {"parameters", json::object()}},
         "Analytics Event : Untimed, False"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].call();  // the send has run when LogEvent returns
        ASSERT_EQ(sent().size(), i + 1) << cases[i].line;
        EXPECT_EQ(sent().back(), cases[i].event);
        ASSERT_EQ(sink.size(), i + 1);
        EXPECT_EQ(sink.back(), cases[i].line);
    }
    // Every event is in the durable queue, with its time and this run's session.
    auto records = queueFile();
    ASSERT_EQ(records.size(), std::size(cases));
    EXPECT_EQ(records[1]["parameters"], json({{"feedback", "Later"}}));
    EXPECT_TRUE(engine::parseIso8601(records[0]["time"].get<std::string>()).has_value());
    EXPECT_EQ(records[0]["session"], t->require<sdk::analytics::AnalyticsService>().sessionId());
    EXPECT_NE(records[0]["id"], records[1]["id"]);
}

TEST_F(AnalyticsFixture, DevelopmentBuildsSendNothing) {
    PluginManager& root = plugin_test::bootRoot(*t, {}, true);
    EXPECT_TRUE(PluginManager::IsDebugBuild);
    root.logObserved.add([this](std::string_view line) { sink.emplace_back(line); });
    auto& a = *root.analytics();
    a.LogEvent("Play Button Clicked");
    a.LogEvent("Level Started", {"Action", "3"});
    a.LogEvent("Timed", true);
    EXPECT_EQ(sent(), json::array());
    EXPECT_TRUE(sink.empty()) << "nothing logged either";
    EXPECT_TRUE(queueFile().empty());
}

TEST_F(AnalyticsFixture, ARepeatedParameterNameFailsOnlyThatEvent) {
    auto& a = boot();
    a.LogEvent("Twice", {"Action", "1", "Action", "2"});
    EXPECT_EQ(sent(), json::array());
    EXPECT_TRUE(
        t->log().contains("Analytics event \"Twice\" was not sent: the parameter \"Action\" is given twice"));
    a.LogEvent("Next Pressed", {"Action", "4"});
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0]["name"], "Next Pressed");
}

TEST_F(AnalyticsFixture, ErrorLinesAreReportedAndOtherKindsAreNot) {
    boot();
    t->log().warning("just a warning");
    t->log().exception("an exception");
    t->log().error("Something broke");
    std::vector<json> errors;
    for (auto& r : queueFile())
        if (r["type"] == "error") errors.push_back(r);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "Something broke");
    EXPECT_EQ(sent(), json::array()) << "error reports are no events";
}

TEST_F(AnalyticsFixture, WithoutBothKeysTheClientIsNeverStartedAndKeepsEventsInMemory) {
    for (const char* missing : {"flurry_android_api_key", "flurry_ios_api_key"}) {
        testing_support::TestEngine e;
        e->config().set(missing, "");
        PluginManager& root = plugin_test::bootRoot(*e);
        auto& a = *root.analytics();
        a.LogEvent("Level Started", {"Action", "1"});
        EXPECT_FALSE(a.client().started()) << missing;
        ASSERT_EQ(a.client().unsent().size(), 1u);
        EXPECT_EQ(a.client().unsent()[0]["name"], "Level Started");
        EXPECT_EQ(e->find<sdk::analytics::AnalyticsService>(), nullptr) << "no queue, no upload";
        EXPECT_FALSE(std::filesystem::exists(e->dataDir() / "analytics"));
    }
}

TEST_F(AnalyticsFixture, KeysNeverReachTheLogAndAMalformedKeyStartsNothing) {
    const std::string key = t->config().getString("flurry_android_api_key");
    auto& a = boot();
    a.LogEvent("Play Button Clicked");
    EXPECT_TRUE(a.client().started());
    for (auto& l : t->log().lines()) EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;

    sdk::analytics::AnalyticsClient other(*t);
    EXPECT_EQ(other.start("not-a-key"), sdk::analytics::ResultCode::InvalidApiKey);
    EXPECT_FALSE(other.started());
    EXPECT_TRUE(t->log().contains("the API key is not 20 upper-case letters and digits"));
    EXPECT_FALSE(t->log().contains("not-a-key"));
}

TEST_F(AnalyticsFixture, CallsFromAnotherThreadArePostedToTheNextFrame) {
    auto& a = boot();
    std::jthread([&] {
        a.LogEvent("From Native", {"url", "http://x"});
        a.LogEvent("Plain");
    }).join();
    EXPECT_EQ(sent(), json::array()) << "nothing ran on the native thread";
    t->frame();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[0]["parameters"]["url"], "http://x");
    EXPECT_EQ(sent()[1]["name"], "Plain");
}
