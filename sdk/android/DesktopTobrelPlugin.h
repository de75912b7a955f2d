#pragma once
// DesktopTobrelPlugin: the desktop stand-in of the studio's native Android plugin, registered in the
// bridge as com.tobrel.vexel.TobrelPlugin: the static field "mainActivity", the static method
// "getInstance" (the plugin singleton), and the singleton's methods "showDialog",
// "showParentalDialog", "showConsentDialog", "showConsentUpdateDialog" (modal dialogs drawn over
// the game, NativeDialogView) and "sendEmail" (a mailto: address opened with the system). The
// tapped label goes back through the callback proxy's "onButtonTapped" on the plugin's own thread,
// as the real plugin may call back; the web view adds its methods with addMethod.
//
// Main thread, except runOnPluginThread's functions, which run on the plugin's thread.

#include <atomic>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/PostQueue.h"
#include "engine/core/Ref.h"
#include "sdk/android/JavaClass.h"
#include "sdk/android/NativeDialogView.h"

namespace sdk::android {

class JavaBridge;
class JavaProxy;

class DesktopTobrelPlugin {
  public:
    static constexpr const char* kClassName = "com.tobrel.vexel.TobrelPlugin";
    static constexpr const char* kCallbackInterface = "com.tobrel.vexel.AlertViewCallback";
    static constexpr const char* kConsentAccept = "Accept";
    static constexpr const char* kConsentDecline = "Decline";

    explicit DesktopTobrelPlugin(JavaBridge& bridge);
    ~DesktopTobrelPlugin();
    DesktopTobrelPlugin(const DesktopTobrelPlugin&) = delete;
    DesktopTobrelPlugin& operator=(const DesktopTobrelPlugin&) = delete;

    /// Adds a method to the plugin singleton (the web view's methods).
    void addMethod(const std::string& name, JavaMethod method);
    /// Runs `fn` on the plugin's own thread, in order (calls back into proxies from there).
    void runOnPluginThread(std::function<void()> fn);

    /// A dialog the plugin showed during the run.
    struct DialogRecord {
        DialogContent content;
        bool open = true;
        std::optional<std::string> tapped;
        engine::Ref<engine::GameObject> view;
    };
    const std::deque<DialogRecord>& dialogs() const { return dialogs_; }
    /// The dialogs as the driver prints them: kind, title, message, buttons, open, tapped.
    nlohmann::json dialogsAsJson() const;
    /// The topmost dialog on screen, or null.
    NativeDialogView* topDialog() const;
    /// How many "onButtonTapped" calls the plugin's thread has made (any thread may read it).
    int callbacksDelivered() const { return delivered_.load(); }

  private:
    JavaResult showDialog(const std::string& kind, const JavaArgs& args);
    JavaResult showConsent(const std::string& kind, const JavaArgs& args);
    JavaResult sendEmail(const JavaArgs& args);
    JavaResult open(DialogContent content, std::shared_ptr<JavaProxy> callback);
    void tapped(std::size_t record, const std::string& label, const std::shared_ptr<JavaProxy>& callback);
    void threadMain(std::stop_token stop);

    JavaBridge& bridge_;
    JavaClass& class_;
    std::shared_ptr<JavaObject> instance_;
    std::deque<DialogRecord> dialogs_;
    int opened_ = 0;
    std::atomic<int> delivered_{0};
    engine::PostQueue work_;
    std::jthread thread_;
};

}  // namespace sdk::android
