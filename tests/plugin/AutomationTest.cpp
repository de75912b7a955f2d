// The plugin's part of the automation driver, run through the real ScriptDriver: the printed
// events and dialogs, and the dialog step with its failures.
#include <gtest/gtest.h>

#include <atomic>

#include "PluginFixture.h"
#include "app/ScriptDriver.h"
#include "engine/core/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginAutomation.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "plugin/ui/UIManager.h"

using namespace TobrelPlugin;
using nlohmann::json;

namespace {

struct DriverFixture : ::testing::Test {
    testing_support::TestEngine t;
    tessaro::app::ScriptDriver driver{*t};
    PluginManager* root = nullptr;
    void SetUp() override {
        AddPluginAutomation(*t, driver);
        root = &plugin_test::bootRoot(*t);
    }
    int run(const char* script, std::string& failure) { return driver.run(json::parse(script), failure); }
};

}  // namespace

TEST_F(DriverFixture, PrintedStateHasEmptyPartsBeforeAnythingHappens) {
    json s = driver.state();
    EXPECT_EQ(s["events"], json::array());
    EXPECT_EQ(s["dialogs"], json::array());
}

TEST_F(DriverFixture, EventsArePrintedWithNameAndParameters) {
    root->analytics()->LogEvent("Level Started", {"Action", "3"});
    root->analytics()->LogEvent("Play Button Clicked");
    EXPECT_EQ(driver.state()["events"], json::parse(R"([{"name":"Level Started","parameters":{"Action":"3"}},
                              {"name":"Play Button Clicked","parameters":{}}])"));
}

TEST_F(DriverFixture, TheDialogStepTapsAButtonOfTheDialogOnScreen) {
    std::string failure;
    EXPECT_EQ(run(R"([{"dialog": "OK"}])", failure), 1);
    EXPECT_EQ(failure, "step 0 (dialog): no native dialog is on screen");

    std::atomic<int> calls{0};
    std::string got;
    root->ui()->showDialog("Level complete", "Well done!", {"Menu", "Next"}, [&](std::string label) {
        got = label;
        ++calls;
    });
    EXPECT_EQ(run(R"([{"dialog": "Retry"}])", failure), 1);
    EXPECT_EQ(failure,
              "step 0 (dialog): the dialog on screen has no button \"Retry\" (it has \"Menu\", \"Next\")");
    EXPECT_EQ(run(R"([{"dialog": 3}])", failure), 1);
    EXPECT_EQ(failure, "step 0 (dialog): \"dialog\" needs the label of a button");

    ASSERT_EQ(run(R"([{"dialog": "Next"}])", failure), 0) << failure;
    EXPECT_EQ(calls.load(), 1) << "the handler ran before the step ended";
    EXPECT_EQ(got, "Next");
    json d = driver.state()["dialogs"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], json::parse(R"({"kind":"alert","title":"Level complete","message":"Well done!",
                                    "buttons":["Menu","Next"],"open":false,"tapped":"Next"})"));
    const json state = driver.state();
    bool logged = false;
    for (auto& l : state["log"]) logged |= l["text"] == "Button tapped: Next";
    EXPECT_TRUE(logged) << state["log"].dump();
}

TEST_F(DriverFixture, TheAdStepActsOnTheAdOnScreen) {
    std::string failure;
    struct Case {
        const char* script;
        const char* failure;  // null: the script runs
    } cases[] = {
        {R"([{"ad": "close"}])", "step 0 (ad): no full-screen ad is on screen"},
        {R"([{"ad": "sideways"}])",
         "step 0 (ad): \"ad\" needs \"complete\", \"skip\", \"close\", \"interstitial\" or \"rewarded\""},
        {R"([{"ad": "interstitial"}])", "step 0 (ad): no interstitial ad is ready"},
        {R"([{"frames": 61}, {"ad": "interstitial"}, {"ad": "skip"}])",
         "step 2 (ad): an interstitial ad cannot be skipped; close it"},
        {R"([{"ad": "close"}, {"frames": 61}, {"ad": "rewarded"}, {"ad": "skip"}])", nullptr},
    };
    for (const auto& c : cases) {
        const int code = run(c.script, failure);
        if (c.failure) {
            EXPECT_EQ(code, 1) << c.script;
            EXPECT_EQ(failure, c.failure);
        } else {
            EXPECT_EQ(code, 0) << failure;
        }
    }
    // A countdown: close is refused while it runs, complete waits it out.
    t->config().set("ads_reward_seconds_headless", 2.0);
    ASSERT_EQ(run(R"([{"frames": 61}, {"ad": "rewarded"}])", failure), 0) << failure;
    EXPECT_EQ(run(R"([{"ad": "close"}])", failure), 1);
    EXPECT_EQ(failure,
              "step 0 (ad): the rewarded ad's countdown is still running; \"complete\" waits for it, "
              "\"skip\" leaves it");
    const double before = t->time().realtimeSinceStartup;
    ASSERT_EQ(run(R"([{"ad": "complete"}])", failure), 0) << failure;
    EXPECT_GE(t->time().realtimeSinceStartup - before, 2.0 - 1e-6) << "waited for the countdown";
    // Once a countdown has earned the reward, there is nothing left to skip.
    ASSERT_EQ(run(R"([{"frames": 61}, {"ad": "rewarded"}, {"seconds": 2.1}])", failure), 0) << failure;
    EXPECT_EQ(run(R"([{"ad": "skip"}])", failure), 1);
    EXPECT_EQ(failure, "step 0 (ad): the rewarded ad's reward is earned; it can only be closed");
    ASSERT_EQ(run(R"([{"ad": "close"}])", failure), 0) << failure;

    json ads = driver.state()["ads"];
    ASSERT_EQ(ads.size(), 5u) << ads.dump();
    EXPECT_EQ(ads[0]["kind"], "banner");
    EXPECT_EQ(ads[0]["outcome"], "shown");
    EXPECT_EQ(ads[1], json({{"kind", "interstitial"},
                            {"network", ads[1]["network"]},
                            {"placement", "DefaultPlacement"},
                            {"outcome", "completed"}}));
    EXPECT_EQ(ads[2]["outcome"], "skipped");
    EXPECT_EQ(ads[3]["outcome"], "completed");
    EXPECT_EQ(ads[3]["kind"], "rewarded");
    EXPECT_EQ(ads[4]["outcome"], "completed");
}

TEST(PluginDriver, TheMoreAppsStepAsksForTheBottomStrip) {
    testing_support::TestEngine t;
    tessaro::app::ScriptDriver driver{*t};
    AddPluginAutomation(*t, driver);
    std::string failure;
    EXPECT_EQ(driver.run(json::parse(R"([{"moreapps": "strip"}])"), failure), 1);
    EXPECT_EQ(failure, "step 0 (moreapps): no plugin root with a more-apps service is loaded");

    // A storage server of files: the version, a catalogue of three strip entries and their icons.
    const std::filesystem::path site = t.dir.path() / "site";
    const std::filesystem::path icons =
        std::filesystem::path(TESSARO_SOURCE_DIR) / "assets" / "dev-server" / "moreapps" / "icons";
    const std::string origin = engine::Files::fileAddress(site);
    std::string xml = "<LOAD><Icon>";
    for (const char* app : {"marblerush", "skystacker", "orbithop"}) {
        std::filesystem::create_directories(site / "icons");
        std::filesystem::copy_file(icons / (std::string(app) + ".png"),
                                   site / "icons" / (std::string(app) + ".png"));
        xml += "<Bottom Imagelink=\"" + origin + "/icons/" + app +
               ".png\" ImageClicklink=\"https://play.google.com/store/apps/details?id=" + app + "\"/>";
    }
    engine::writeFileAtomically(site / "versionInfo" / "Tessaro_Android.txt", "1");
    engine::writeFileAtomically(site / "xmlForThumbs" / "Tessaro_Android.xml", xml + "</Icon></LOAD>");
    t->config().set("storage_server_url", origin);
    plugin_test::bootRoot(*t);
    t->createObject("Canvas").addComponent<engine::Canvas>();

    EXPECT_EQ(driver.run(json::parse(R"([{"moreapps": "bottom"}])"), failure), 1);
    EXPECT_EQ(failure, "step 0 (moreapps): \"moreapps\" needs \"strip\"");
    ASSERT_EQ(driver.run(json::parse(R"([{"moreapps": "strip"}])"), failure), 0) << failure;
    ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return t->find("Canvas/Background") != nullptr; }));
    engine::GameObject* panel = t->find("Canvas/Background");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->childCount(), 3u);
}
