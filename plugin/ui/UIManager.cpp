#include "plugin/ui/UIManager.h"

#include "engine/platform/Platform.h"
#include "engine/web/Web.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/ParentalGate.h"
#include "plugin/ui/RateUs.h"
#include "plugin/ui/RateUsDialog.h"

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

engine::GameObject* UIManager::cloneTemplate(const engine::Ref<engine::GameObject>& tpl, const char* name) {
    engine::GameObject* original = tpl.get();
    if (!original) {
        root_.engine().log().error(std::string("The plugin root holds no ") + name + " template");
        return nullptr;
    }
    engine::GameObject& clone = root_.engine().instantiate(*original);
    clone.setActive(true);
    return &clone;
}

void UIManager::ShowRateUsDialog(std::function<void(bool)> handler, bool /*requestNative*/) {
    PluginResources* res = root_.Resources.get();
    engine::GameObject* clone = res ? cloneTemplate(res->RateUsDialog, "RateUsDialog") : nullptr;
    auto* dialog = clone ? clone->getComponent<RateUs::RateUsDialog>() : nullptr;
    if (!dialog) return;
    auto* texts = root_.localization();
    const std::string ok = texts ? texts->GetText("ok", "Ok") : "Ok";
    const std::string later = texts ? texts->GetText("later", "Later") : "Later";
    dialog->SetButtonText(ok, later);
    dialog->handler = std::move(handler);
}

void UIManager::ShowRateUsWithFeedback(std::function<void(bool)> handler) {
    PluginResources* res = root_.Resources.get();
    engine::GameObject* clone = res ? cloneTemplate(res->RateUsStar, "RateUsStar") : nullptr;
    auto* dialog = clone ? clone->getComponent<Feedback::RateUs>() : nullptr;
    if (!dialog) return;
    auto* texts = root_.localization();
    auto text = [&](const char* id, const char* def) { return texts ? texts->GetText(id, def) : def; };
    const std::string submit = text("ok", "OK");
    const std::string feedback = text("feedback", "FEEDBACK");
    // "Enjoying Tessaro?"; a language that puts the name first marks its place with "{0}".
    const std::string product = root_.engine().require<engine::Platform>().productName();
    std::string title = text("enjoy", "Enjoying");
    if (const auto at = title.find("{0}"); at != std::string::npos)
        title.replace(at, 3, product);
    else
        title += " " + product + "?";
    const std::string instruction = text("tap_text", "Tap a star to rate it on the store.");
    dialog->SetButtonText(title, instruction, feedback, submit, std::move(handler));
}

void UIManager::ShowFeedbackDialog() {
    if (!root_.engine().require<engine::Web>().internetReachable()) return;
    PluginResources* res = root_.Resources.get();
    if (res) cloneTemplate(res->Feedback, "Feedback");
}

void UIManager::ShowParentalGate(const std::string& question, const std::string& answer,
                                 std::function<void(bool)> handler) {
    PluginResources* res = root_.Resources.get();
    engine::GameObject* clone = res ? cloneTemplate(res->ParentalGate, "ParentalGate") : nullptr;
    auto* gate = clone ? clone->getComponent<Parentalgate::ParentalGate>() : nullptr;
    if (!gate) return;
    // Set before the clone's start hooks, which show the question.
    gate->question = question;
    gate->answer = answer;
    gate->handler = std::move(handler);
}

}  // namespace TobrelPlugin::UI
