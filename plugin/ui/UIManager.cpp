#include "plugin/ui/UIManager.h"

#include "plugin/PluginManager.h"

namespace TobrelPlugin::UI {

UIManager::UIManager(PluginManager& root) : root_(root), ui(std::make_unique<AndroidUI>(root.engine())) {}

void UIManager::showDialog(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons,
                           std::function<void(std::string)> handler) {
    if (buttons.empty()) {
        root_.engine().log().error("Alert requires at least 1 button");
        return;
    }
    std::vector<std::string> strings;
    strings.reserve(2 + buttons.size());
    strings.push_back(title);
    strings.push_back(message);
    strings.insert(strings.end(), buttons.begin(), buttons.end());
    ui->showDialog(strings, std::move(handler));
}

void UIManager::showParentalDialog(int, int, std::function<void(bool)> handler) {
    if (handler) handler(true);
}

void UIManager::showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                                  std::function<void(std::string)> handler) {
    if (serviceUrl.empty()) {
        root_.engine().log().error("Consent alert requires a service url string!");
        return;
    }
    if (privacyUrl.empty()) {
        root_.engine().log().error("Consent alert requires a privacy url string!");
        return;
    }
    ui->showConsentDialog(serviceUrl, privacyUrl, std::move(handler));
}

void UIManager::showConsentUpdateDialog(const std::string& url, const std::string& status,
                                        std::function<void(std::string)> handler) {
    if (url.empty()) {
        root_.engine().log().error("Consent alert requires a url string!");
        return;
    }
    if (status.empty()) {
        root_.engine().log().error("Consent alert requires a status string!");
        return;
    }
    ui->showConsentUpdateDialog(url, status, std::move(handler));
}

void UIManager::SendEmail(const std::string& body, const std::string& subject, const std::string& sendTo) {
    ui->sendEmail(body, subject, sendTo);
}

}  // namespace TobrelPlugin::UI
