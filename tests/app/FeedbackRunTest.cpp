// The sample scene's feedback form through the real executable: opened by its button, typed into
// with the driver's type and key steps, sent to a local HTTP server, and waited for with the wait
// step. The post must arrive once, with both fields byte for byte and in order.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/web/LocalServers.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

using nlohmann::json;

namespace {

struct Post {
    std::string path, body, message, mail;
};

class FeedbackInbox {
  public:
    FeedbackInbox()
        : http_([this](httplib::Server& s) {
              s.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard<std::mutex> lock(mutex_);
                  posts_.push_back(
                      {req.path, req.body, req.get_param_value("message"), req.get_param_value("mail")});
                  res.set_content("OK\n", "text/plain");
              });
          }) {}
    std::string url() const { return http_.url(""); }
    std::vector<Post> posts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_;
    }

  private:
    std::mutex mutex_;
    std::vector<Post> posts_;
    web_test::HttpServer http_;  // last: it stops before the posts go
};

testing_support::ProgramRun runTessaro(const testing_support::TempDir& dir, const json& settings,
                                       const json& script) {
    const auto settingsFile = dir.path() / "settings.json";
    const auto scriptFile = dir.path() / "steps.json";
    std::ofstream(settingsFile) << settings.dump();
    std::ofstream(scriptFile) << script.dump();
    return testing_support::runProgram(
        std::string(TESSARO_BINARY_DIR) + "/app/tessaro",
        {"--headless", "--data-dir", (dir.path() / "data").string(), "--settings", settingsFile.string(),
         "--script", scriptFile.string()});
}

}  // namespace

TEST(FeedbackRun, TheSampleSceneFormPostsWhatWasTypedByteForByte) {
    FeedbackInbox inbox;
    testing_support::TempDir dir;
    const std::string first = "He said \"50% off\" & left; a=b+c?";
    const std::string second = "Grüße, ça va — 日本語 👍 <tag>";
    const json script = json::array({
        {{"load", "PluginSampleScene"}},
        {{"tap", "FeedbackFormButton"}},
        {{"wait", "Feedback(Clone)/Panel/InputField"}},
        {{"tap", "Feedback(Clone)/Panel/InputField"}},
        {{"type", first}},
        {{"key", "Return"}},
        {{"type", second}},
        {{"tap", "Feedback(Clone)/Panel/SendButton"}},
        {{"wait", {{"gone", "Feedback(Clone)"}, {"seconds", 30}}}},
    });
    const json settings = {
        {"web_server_url", inbox.url()}, {"feedback_mail", "support@studio.example"}, {"network", "on"}};
    const auto run = runTessaro(dir, settings, script);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("Feedback sent to " + inbox.url() + "/vexel/pp_feedback.php"), std::string::npos)
        << run.out;

    const auto posts = inbox.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/vexel/pp_feedback.php");
    const std::string typed = first + "\n" + second;
    EXPECT_EQ(posts[0].message.substr(0, typed.size() + 14), typed + "\n\n\nApp Name - ");
    EXPECT_EQ(posts[0].message.substr(posts[0].message.size() - 3), " MB");
    EXPECT_EQ(posts[0].mail, "support@studio.example");
    EXPECT_LT(posts[0].body.find("message="), posts[0].body.find("&mail=")) << posts[0].body;
}

TEST(FeedbackRun, AWaitThatNeverHoldsFailsTheScriptAndSaysWhat) {
    testing_support::TempDir dir;
    struct Case {
        json step;
        const char* expect;
    } cases[] = {
        {{{"wait", {{"shown", "Feedback(Clone)"}, {"seconds", 0.2}}}},
         "'Feedback(Clone)' did not show after 0.2 s"},
        {{{"wait", {{"gone", "Canvas/Services"}, {"seconds", 0.2}}}},
         "'Canvas/Services' still shows after 0.2 s"},
        {{{"wait", ""}}, "\"wait\" needs an object path"},
        {{{"wait", {{"gone", "Canvas"}, {"seconds", -1}}}}, "\"wait\" needs an object path"},
        {{{"wait", {{"gone", "Canvas"}, {"shown", "Canvas"}}}}, "\"wait\" needs an object path"},
        {{{"wait", 3}}, "\"wait\" needs an object path"},
    };
    for (const auto& c : cases) {
        const auto run =
            runTessaro(dir, json::object(), json::array({{{"load", "PluginSampleScene"}}, c.step}));
        EXPECT_EQ(run.code, 1) << c.step.dump() << "\n" << run.out;
        EXPECT_NE(run.out.find("step 1 (wait): " + std::string(c.expect)), std::string::npos)
            << c.step.dump() << "\n"
            << run.out;
    }
}
