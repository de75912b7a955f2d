#pragma once
// UIManager: the plugin's dialog façade (the root's `ui`), the one entry point for dialogs. Native
// dialogs go through AndroidUI to the studio's native plugin and answer later with the tapped
// label, on the plugin's thread (see DialogCallback: such a handler touches no scene objects). The
// parental dialog of the façade shows nothing and passes at once. The in-game dialogs (rate us,
// feedback, the parental gate) are clones of the root's templates in the current scene; their
// handlers run on the main thread. Main thread only.
//
//   root->ui()->showDialog("Title", "Message", {"Later", "OK"}, [](std::string label) { ... });

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "plugin/ui/AndroidUI.h"

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::UI {

class UIManager {
  public:
    explicit UIManager(PluginManager& root);

    /// A native alert with one button per label; "Alert requires at least 1 button" without any.
    void showDialog(const std::string& title, const std::string& message,
                    const std::vector<std::string>& buttons, std::function<void(std::string)> handler);
    /// Calls handler(true) before it returns; nothing is shown and the numbers are not used.
    void showParentalDialog(int num1, int num2, std::function<void(bool)> handler);
    void showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                           std::function<void(std::string)> handler);
    void showConsentUpdateDialog(const std::string& url, const std::string& status,
                                 std::function<void(std::string)> handler);
    void SendEmail(const std::string& body, const std::string& subject, const std::string& sendTo);

    // In-game dialogs, cloned from the root's templates into the current scene -----------------
    /// The two-button rate dialog; true for "rate now". `requestNative` has no effect.
    void ShowRateUsDialog(std::function<void(bool)> handler, bool requestNative);
    /// The star-rating dialog; true when the player rated four or five stars and was sent to the
    /// store page, false for fewer stars or the feedback button; nothing for a close.
    void ShowRateUsWithFeedback(std::function<void(bool)> handler);
    /// The feedback form, when the internet is reachable; otherwise nothing, silently.
    void ShowFeedbackDialog();
    /// The in-game parental gate with its question and expected answer ("What is 3 + 4?", "7");
    /// true for the right answer, false for a wrong one or a close.
    void ShowParentalGate(const std::string& question, const std::string& answer,
                          std::function<void(bool)> handler);

  private:
    /// A clone of the template, top-level in the current scene and active; null (with a log
    /// line) when the root holds no such template.
    engine::GameObject* cloneTemplate(const engine::Ref<engine::GameObject>& tpl, const char* name);

    PluginManager& root_;
    std::unique_ptr<AndroidUI> ui;
};

}  // namespace TobrelPlugin::UI
