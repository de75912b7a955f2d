#include "plugin/ui/RateUs.h"

#include "engine/platform/Platform.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/ui/UIManager.h"

namespace TobrelPlugin::UI::Feedback {

void RateUs::Star(int index) {
    if (destroyRequested() || stars.empty() || index < 0 || static_cast<size_t>(index) >= stars.size())
        return;
    EnableButtons();
    starsGiven = index + 1;
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::Image* star = stars[i].get())
            star->setSprite(static_cast<int>(i) <= index ? ratedStar : hollowStar);
}

void RateUs::EnableButtons() {
    if (alreadyEnabled) return;
    if (engine::Button* b = feedback.get()) b->setInteractable(true);
    if (engine::Label* l = feedbackText.get()) l->setColor(enabledColor);
    if (engine::Button* b = submit.get()) b->setInteractable(true);
    if (engine::Label* l = submitText.get()) l->setColor(enabledColor);
    alreadyEnabled = true;
}

void RateUs::Submit() {
    if (destroyRequested()) return;
    engine().log().info("submit called starsGiven = " + std::to_string(starsGiven));
    if (starsGiven < 4) {
        if (handler) handler(false);
    } else {
        Rate();
    }
    close();
}

void RateUs::Rate() {
    engine().require<engine::Platform>().openURL(TobrelPluginConfig::APP_STORE_URL(engine().config()));
    if (handler) handler(true);
}

void RateUs::Feedback() {
    if (destroyRequested()) return;
    engine().log().info("feedback called");
    if (PluginManager* root = PluginManager::Instance(); root && root->ui()) root->ui()->ShowFeedbackDialog();
    if (handler) handler(false);
    close();
}

void RateUs::Background() {
    if (destroyRequested()) return;
    engine().log().info("background called");
    close();
}

void RateUs::close() {
    engine().destroy(gameObject());
}

void RateUs::SetButtonText(const std::string& titleText, const std::string& instruction,
                           const std::string& feedbackLabel, const std::string& submitLabel,
                           std::function<void(bool)> onRated) {
    handler = std::move(onRated);
    if (engine::Button* b = feedback.get()) {
        feedbackText = engine::Ref<engine::Label>();
        if (auto* l = b->gameObject().getComponentInChildren<engine::Label>(true)) {
            feedbackText = l->refAs<engine::Label>();
            l->setText(feedbackLabel);
        }
    }
    if (engine::Button* b = submit.get()) {
        submitText = engine::Ref<engine::Label>();
        if (auto* l = b->gameObject().getComponentInChildren<engine::Label>(true)) {
            submitText = l->refAs<engine::Label>();
            l->setText(submitLabel);
        }
    }
    if (engine::Label* l = title.get()) l->setText(titleText);
    if (engine::Label* l = tapText.get()) l->setText(instruction);
}

void RateUs::visitRefs(engine::RefVisitor& v) {
    for (auto& s : stars) v(s);
    v(feedback);
    v(submit);
    v(title);
    v(tapText);
    v(feedbackText);
    v(submitText);
}

}  // namespace TobrelPlugin::UI::Feedback
