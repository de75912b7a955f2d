// The feedback form from the real template, typed into through the input module and posted to a
// local HTTP server: the composed message (typed text, three line feeds, eight device lines ending
// in " MB"), both fields arriving byte for byte and in order, one post however often Send is
// tapped, nothing sent for an empty text or missing settings, closing after a failed post and by
// the close key, the character limit, and no form without internet.
#include <algorithm>
#include <mutex>
#include <thread>

#include "DialogFixture.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/web/LocalServers.h"
#include "plugin/LocalizationData.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/Feedback.h"

using namespace TobrelPlugin;
using UI::Feedback::Feedback;

namespace {

constexpr const char* kForm = "Feedback(Clone)";
constexpr const char* kMail = "support@studio.example";

/// A feedback endpoint on 127.0.0.1 that keeps every post it receives.
class FeedbackServer {
  public:
    struct Post {
        std::string path, contentType, body, message, mail;
        bool hasMessage = false, hasMail = false;
    };
    explicit FeedbackServer(int delayMs = 0)
        : http_([this, delayMs](httplib::Server& s) {
              s.Post(".*", [this, delayMs](const httplib::Request& req, httplib::Response& res) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                  Post p{req.path,
                         req.get_header_value("Content-Type"),
                         req.body,
                         req.get_param_value("message"),
                         req.get_param_value("mail"),
                         req.has_param("message"),
                         req.has_param("mail")};
                  std::lock_guard<std::mutex> lock(mutex_);
                  posts_.push_back(std::move(p));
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

struct FeedbackFixture : dialog_test::DialogFixture {
    void configure(const std::string& webServer, const std::string& mail = kMail) {
        t->config().set("web_server_url", webServer);
        t->config().set("feedback_mail", mail);
    }
    Feedback* open() {
        ui().ShowFeedbackDialog();
        t->frame();
        engine::GameObject* o = t->find(kForm);
        return o ? o->getComponent<Feedback>() : nullptr;
    }
    /// Taps the text field and types as a keyboard does: text, with Return for each line feed.
    void type(const std::string& text) {
        tap(std::string(kForm) + "/Panel/InputField");
        auto& input = t->require<engine::Input>();
        size_t start = 0;
        while (true) {
            const size_t lf = text.find('\n', start);
            const std::string part =
                text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
            if (!part.empty()) input.injectText(part);
            if (lf == std::string::npos) break;
            input.injectKey(SDLK_RETURN);
            start = lf + 1;
        }
        for (int i = 0; i < 50 && !input.isPointerQueueEmpty(); ++i) t->frame();
        t->frame();
    }
    bool waitClosed() {
        return plugin_test::framesUntil(*t, [&] { return !exists(kForm); });
    }
    const engine::Platform& platform() { return t->require<engine::Platform>(); }
};

}  // namespace

TEST_F(FeedbackFixture, TheMessageIsTheTextThreeLineFeedsAndEightDeviceLines) {
    const auto& p = platform();
    for (const std::string& typed : {std::string("Great game"), std::string("line one\nline two\n"),
                                     std::string("   "), std::string("Ça marche \"très\" bien & vite")}) {
        const std::string m = Feedback::ComposeMessage(typed, p);
        ASSERT_EQ(m.substr(0, typed.size()), typed);
        ASSERT_EQ(m.substr(typed.size(), 4), "\n\n\nA") << "exactly three line feeds after the text";
        EXPECT_EQ(m.substr(m.size() - 3), " MB");
        EXPECT_NE(m.back(), '\n');
        const auto lines = Localization::CSV::splitCells(m.substr(typed.size() + 3), '\n');
        ASSERT_EQ(lines.size(), 8u) << typed;
        const std::string expected[] = {
            "App Name - Tessaro",
            "Device Model - " + p.deviceModel(),
            std::string("Device Type - ") + engine::deviceTypeName(p.deviceType()),
            "Operating System - " + p.operatingSystem(),
            "System Memory Size - " + std::to_string(p.systemMemoryMB()) + " MB",
            "Processor Type - " + p.processorType(),
            "Graphics Device Name - " + p.graphicsDeviceName(),
            "Graphics Memory Size - " + std::to_string(p.graphicsMemoryMB()) + " MB",
        };
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[i], expected[i]);
    }
    EXPECT_GT(p.systemMemoryMB(), 0);
    EXPECT_FALSE(p.deviceModel().empty());
}

TEST_F(FeedbackFixture, ThePostArrivesByteForByteAndTheFormCloses) {
    FeedbackServer server;
    configure(server.url());
    Feedback* form = open();
    ASSERT_NE(form, nullptr);
    const std::string typed =
        "He said \"50% off\" & left; a=b+c?\nZweite Zeile: Grüße, ça va — 日本語 👍\n\ttabbed <tag> 'quote'";
    type(typed);
    ASSERT_EQ(form->feedback->text(), typed);
    tap(std::string(kForm) + "/Panel/SendButton");
    ASSERT_TRUE(waitClosed()) << "the form closes once the post has finished";

    const auto posts = server.posts();
    ASSERT_EQ(posts.size(), 1u);
    const auto& p = posts[0];
    EXPECT_EQ(p.path, "/vexel/pp_feedback.php");
    EXPECT_EQ(p.contentType, "application/x-www-form-urlencoded");
    ASSERT_TRUE(p.hasMessage && p.hasMail);
    EXPECT_EQ(p.message, Feedback::ComposeMessage(typed, platform()));
    EXPECT_EQ(p.mail, kMail);
    // "message" first, then "mail", and nothing else.
    EXPECT_EQ(p.body.rfind("message=", 0), 0u);
    EXPECT_EQ(p.body.substr(p.body.rfind("&mail=")), "&mail=support%40studio.example");
    EXPECT_EQ(std::count(p.body.begin(), p.body.end(), '&'), 1) << "the text's ampersands are encoded";
    EXPECT_TRUE(t->log().contains("Feedback sent to " + server.url() + "/vexel/pp_feedback.php"));
}

TEST_F(FeedbackFixture, SendPostsOnceHoweverOftenItIsTapped) {
    FeedbackServer server(300);
    configure(server.url());
    Feedback* form = open();
    ASSERT_NE(form, nullptr);
    type("twice?");
    tap(std::string(kForm) + "/Panel/SendButton");
    EXPECT_FALSE(form->send->interactable());
    tap(std::string(kForm) + "/Panel/SendButton");
    form->Send();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(server.posts().size(), 1u);
}

TEST_F(FeedbackFixture, NothingIsSentWithoutTextMailOrServer) {
    FeedbackServer server;
    struct Case {
        const char* why;
        std::string typed, webServer, mail;
    } cases[] = {
        {"empty text", "", server.url(), kMail},
        {"no support address", "hello", server.url(), ""},
        {"no web server", "hello", "", kMail},
    };
    for (const auto& c : cases) {
        configure(c.webServer, c.mail);
        Feedback* form = open();
        ASSERT_NE(form, nullptr) << c.why;
        if (!c.typed.empty()) type(c.typed);
        tap(std::string(kForm) + "/Panel/SendButton");
        t->runFrames(20);
        EXPECT_TRUE(exists(kForm)) << c.why << ": the form stays open";
        EXPECT_TRUE(form->send->interactable()) << c.why;
        tap(std::string(kForm) + "/Panel/CloseButton");
        EXPECT_FALSE(exists(kForm)) << c.why;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.posts().empty());

    // Blanks are a text, and are sent.
    configure(server.url());
    ASSERT_NE(open(), nullptr);
    type("   ");
    tap(std::string(kForm) + "/Panel/SendButton");
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(server.posts().size(), 1u);
    EXPECT_EQ(server.posts()[0].message.substr(0, 6), "   \n\n\n");
}

TEST_F(FeedbackFixture, AFailedPostClosesTheFormAsASuccessfulOneDoes) {
    std::string deadUrl;
    {
        FeedbackServer gone;
        deadUrl = gone.url();
    }
    configure(deadUrl);
    ASSERT_NE(open(), nullptr);
    type("nobody listens");
    tap(std::string(kForm) + "/Panel/SendButton");
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(t->log().contains("Feedback post to " + deadUrl + "/vexel/pp_feedback.php failed"));
}

TEST_F(FeedbackFixture, TheCloseKeyEndsTheFormWhileThePostGoesOn) {
    FeedbackServer server(200);
    configure(server.url());
    ASSERT_NE(open(), nullptr);
    type("closing early");
    tap(std::string(kForm) + "/Panel/SendButton");
    tap(std::string(kForm) + "/Panel/CloseButton");
    EXPECT_FALSE(exists(kForm));
    ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return server.posts().size() == 1; }));
    t->runFrames(5);  // the finished post finds no form to close
}

TEST_F(FeedbackFixture, TheTextIsCappedByTheCharacterLimitSetting) {
    t->config().set("feedback_character_limit", 10);
    Feedback* form = open();
    ASSERT_NE(form, nullptr);
    type("ÄÖÜ 1234567890");
    EXPECT_EQ(form->feedback->text(), "ÄÖÜ 123456");
    EXPECT_EQ(Feedback::kDefaultCharacterLimit, 4000);
}

TEST_F(FeedbackFixture, WithoutInternetNoFormOpens) {
    t->config().set("network", "off");
    ui().ShowFeedbackDialog();
    t->frame();
    EXPECT_FALSE(exists(kForm));
    t->config().set("network", "on");
    ui().ShowFeedbackDialog();
    t->frame();
    EXPECT_TRUE(exists(kForm));
    EXPECT_FALSE(root->Resources->Feedback->activeSelf());
}
