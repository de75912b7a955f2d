// The dialog façade through the real bridge registry and the desktop native plugin: argument
// checks with their lines, the Java handles made once, dialogs drawn on screen and answered by a
// real tap from the plugin's own thread, the parental dialog passing at once, e-mail, and bridge
// errors that come back as results and log lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "PluginFixture.h"
#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "plugin/ui/AndroidUI.h"
#include "plugin/ui/DialogCallback.h"
#include "plugin/ui/NativePluginManager.h"
#include "plugin/ui/UIManager.h"
#include "sdk/android/DesktopTobrelPlugin.h"
#include "sdk/android/JavaBridge.h"

using namespace TobrelPlugin;
using sdk::android::DesktopTobrelPlugin;
using sdk::android::JavaBridge;
namespace fs = std::filesystem;

namespace {

struct DialogFixture : ::testing::Test {
    testing_support::TestEngine t;
    PluginManager& root = plugin_test::bootRoot(*t);
    UI::UIManager& ui = *root.ui();
    JavaBridge& bridge = t->require<JavaBridge>();
    DesktopTobrelPlugin& plugin = bridge.tobrelPlugin();

    std::shared_ptr<sdk::android::JavaClass> pluginClass() {
        return bridge.findClass(DesktopTobrelPlugin::kClassName);
    }

    /// Taps a button of the top dialog through the input module and waits for the plugin's answer.
    void tap(const std::string& label) {
        auto* view = plugin.topDialog();
        ASSERT_NE(view, nullptr);
        engine::GameObject* b = view->button(label);
        ASSERT_NE(b, nullptr) << label;
        const int before = plugin.callbacksDelivered();
        std::string error;
        auto& input = t->require<engine::Input>();
        ASSERT_TRUE(input.tapObject(*b, error)) << error;
        for (int i = 0; i < 10 && !input.isPointerQueueEmpty(); ++i) t->frame();
        t->frame();
        ASSERT_TRUE(plugin_test::framesUntil(*t, [&] { return plugin.callbacksDelivered() > before; }));
        t->frame();  // the posted log line
    }
    /// Saves the screen when TESSARO_KEEP_SHOTS names a folder (for looking at the dialogs).
    void keepShot(const std::string& name) {
        if (const char* dir = std::getenv("TESSARO_KEEP_SHOTS"))
            t->require<engine::Renderer>().saveScreenshot(fs::path(dir) / (name + ".png"));
    }
};

}  // namespace

TEST_F(DialogFixture, ArgumentChecksLogTheirLineAndSendNothing) {
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { ui.showDialog("Title", "Message", {}, [](std::string) {}); },
         "Alert requires at least 1 button"},
        {[&] { ui.showConsentDialog("", "", [](std::string) {}); },
         "Consent alert requires a service url string!"},
        {[&] { ui.showConsentDialog("http://terms", "", [](std::string) {}); },
         "Consent alert requires a privacy url string!"},
        {[&] { ui.showConsentUpdateDialog("", "", [](std::string) {}); },
         "Consent alert requires a url string!"},
        {[&] { ui.showConsentUpdateDialog("http://p", "", [](std::string) {}); },
         "Consent alert requires a status string!"},
    };
    for (const auto& c : cases) {
        t->log().clear();
        c.call();
        ASSERT_EQ(t->log().lines().size(), 1u) << c.line << ": one line only";
        EXPECT_EQ(t->log().lines()[0].text, c.line);
        EXPECT_EQ(t->log().lines()[0].kind, engine::LogKind::Error);
    }
    EXPECT_TRUE(plugin.dialogs().empty());
    EXPECT_EQ(pluginClass()->staticCallCount("getInstance"), 0) << "nothing was called on the Java side";
    EXPECT_EQ(pluginClass()->staticSetCount("mainActivity"), 0);
}

TEST_F(DialogFixture, HandlesAreMadeOnceAndTheDialogShowsTitleMessageAndButtons) {
    ui.showDialog("Enjoying Tessaro?", "Tell us what you think.", {"Later", "Rate Now"}, [](std::string) {});
    auto cls = pluginClass();
    EXPECT_EQ(cls->staticSetCount("mainActivity"), 1);
    EXPECT_EQ(cls->staticCallCount("getInstance"), 1);
    auto activity = cls->getStatic("mainActivity");
    ASSERT_TRUE(activity.ok());
    EXPECT_EQ(std::get<std::shared_ptr<sdk::android::JavaObject>>(activity.value), bridge.currentActivity());
    ASSERT_EQ(plugin.dialogs().size(), 1u);
    const auto& d = plugin.dialogs()[0].content;
    EXPECT_EQ(d.title, "Enjoying Tessaro?");
    EXPECT_EQ(d.message, "Tell us what you think.");
    EXPECT_EQ(d.buttons, (std::vector<std::string>{"Later", "Rate Now"}));
    t->setRendering(true);
    t->frame();
    keepShot("dialog_alert");
    ui.showConsentDialog("http://127.0.0.1:8765/terms_of_service.php",
                         "http://127.0.0.1:8765/privacypolicy.php", [](std::string) {});
    ui.showConsentUpdateDialog("http://127.0.0.1:8765/privacypolicy.php", "personalised ads",
                               [](std::string) {});
    EXPECT_EQ(cls->staticSetCount("mainActivity"), 1) << "later dialogs reuse both handles";
    EXPECT_EQ(cls->staticCallCount("getInstance"), 1);
    ASSERT_EQ(plugin.dialogs().size(), 3u);
    EXPECT_EQ(plugin.dialogs()[1].content.kind, "consent");
    EXPECT_EQ(plugin.dialogs()[2].content.buttons, (std::vector<std::string>{"Decline", "Accept"}));
    t->frame();
    keepShot("dialog_consent_update");
}

TEST_F(DialogFixture, ATappedButtonReachesTheHandlerFromThePluginsThread) {
    std::vector<std::string> labels;
    std::atomic<bool> onMain{true};
    ui.showDialog("Quit?", "Your progress is saved.", {"Cancel", "Quit"}, [&](std::string label) {
        onMain = t->isMainThread();
        labels.push_back(label);
    });
    // The dialog is modal: the dim under the card takes the touch, nothing of the game gets it.
    t->frame();
    EXPECT_NE(t->require<engine::Input>().hitTest({50, 50}), nullptr);
    tap("Quit");
    EXPECT_EQ(labels, std::vector<std::string>{"Quit"});
    EXPECT_FALSE(onMain.load()) << "called on the native plugin's thread";
    EXPECT_TRUE(t->log().contains("Button tapped: Quit"));
    ASSERT_EQ(plugin.dialogs().size(), 1u);
    EXPECT_FALSE(plugin.dialogs()[0].open);
    EXPECT_EQ(plugin.dialogs()[0].tapped, "Quit");
    EXPECT_EQ(plugin.topDialog(), nullptr) << "the dialog closed";
    EXPECT_EQ(t->require<engine::Input>().hitTest({50, 50}), nullptr);

    // A consent answer comes back the same way.
    std::string consent;
    std::atomic<int> answers{0};
    ui.showConsentDialog("http://a", "http://b", [&](std::string c) {
        consent = c;
        ++answers;
    });
    tap("Accept");
    EXPECT_EQ(answers.load(), 1);
    EXPECT_EQ(consent, "Accept");
}

TEST_F(DialogFixture, TheParentalDialogPassesAtOnce) {
    for (auto [a, b] : {std::pair{1, 8}, std::pair{0, -3}, std::pair{7, 7}}) {
        int calls = 0;
        bool passed = false;
        ui.showParentalDialog(a, b, [&](bool p) {
            ++calls;
            passed = p;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(passed);
    }
    ui.showParentalDialog(1, 2, nullptr);  // no handler: nothing to call, nothing breaks
    EXPECT_TRUE(plugin.dialogs().empty()) << "nothing is shown";
}

TEST_F(DialogFixture, SendEmailOpensAMailtoAddress) {
    testing_support::TempDir work;
    const fs::path script = work.path() / "opener.sh";
    // Written whole, then renamed: the file exists only once it holds the argument.
    ASSERT_TRUE(engine::writeFileAtomically(
        script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (work.path() / "arg.part").string() + "' && mv '" +
                    (work.path() / "arg.part").string() + "' '" + (work.path() / "arg").string() + "'\n"));
    ::chmod(script.c_str(), 0755);
    t->config().set("url_opener", script.string());
    ui.SendEmail("Line one\nLine & two", "Feedback: Tessaro", "support@studio.example");
    EXPECT_TRUE(t->log().contains("sendEmail android ui"));
    std::string arg;
    for (int i = 0; i < 200 && !engine::readFile(work.path() / "arg", arg); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(
        arg,
        "mailto:support@studio.example?subject=Feedback%3A%20Tessaro&body=Line%20one%0ALine%20%26%20two");
}

TEST_F(DialogFixture, BridgeErrorsComeBackAsResultsAndLogLines) {
    std::string error;
    EXPECT_EQ(bridge.findClass("com.tobrel.vexel.Missing", &error), nullptr);
    EXPECT_EQ(error, "java.lang.ClassNotFoundException: com.tobrel.vexel.Missing");
    EXPECT_TRUE(t->log().contains("Java bridge: java.lang.ClassNotFoundException: com.tobrel.vexel.Missing"));

    auto instance = UI::NativePluginManager::PluginInstance(*t);
    ASSERT_NE(instance, nullptr);
    struct Case {
        const char* method;
        sdk::android::JavaArgs args;
        const char* error;
    } cases[] = {
        {"noSuchMethod",
         {},
         "java.lang.NoSuchMethodError: no method com.tobrel.vexel.TobrelPlugin.noSuchMethod()"},
        {"showDialog",
         {42, std::string("x")},
         "java.lang.NoSuchMethodError: no method com.tobrel.vexel.TobrelPlugin.showDialog(int, "
         "java.lang.String)"},
        {"showDialog",
         {sdk::android::JavaStringArray{"t", "m"}, std::shared_ptr<sdk::android::JavaProxy>()},
         "java.lang.IllegalArgumentException: a dialog needs a title, a message and a button"},
        {"sendEmail",
         {std::string("b"), std::string("s"), std::string("")},
         "java.lang.IllegalArgumentException: no recipient"},
    };
    for (const auto& c : cases) {
        auto r = instance->call(c.method, c.args);
        EXPECT_FALSE(r.ok()) << c.method;
        EXPECT_EQ(r.error, c.error);
    }
    // Through the façade's own path the error is a log line, and the game goes on.
    UI::AndroidUI android(*t);
    auto r = android.showDialog({"only a title"}, [](std::string) {});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(t->log().contains("Java bridge: java.lang.IllegalArgumentException: a dialog needs a title"));
    // A proxy asked for a method it does not implement says so.
    UI::DialogCallback cb(*t, nullptr);
    EXPECT_EQ(cb.invoke("onCancel", {}).error,
              "java.lang.AbstractMethodError: com.tobrel.vexel.AlertViewCallback.onCancel()");
    EXPECT_TRUE(cb.invoke("onButtonTapped", {std::string("OK")}).ok()) << "no handler: only the log line";
}
