#pragma once
// UIManager: the plugin's dialog façade (the root's `ui`), the one entry point for dialogs. Native
// dialogs go through AndroidUI to the studio's native plugin and answer later with the tapped
// label, on the plugin's thread (see DialogCallback: such a handler touches no scene objects). The
// parental dialog of the façade shows nothing and passes at once. The in-game dialogs (rate us,
// feedback) join this class with their own parts. Main thread only.
//
//   root->ui()->showDialog("Title", "Message", {"Later", "OK"}, [](std::string label) { ... });

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  private:
    PluginManager& root_;
    std::unique_ptr<AndroidUI> ui;
};

}  // namespace TobrelPlugin::UI
