#include "plugin/ui/RateUsDialog.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/Label.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"

namespace TobrelPlugin::UI::RateUs {

namespace {
constexpr float kStartScale = 0.5f, kEndScale = 1.0f, kStep = 0.02f;
}

float RateUsDialog::EaseOutElastic(float start, float end, float value) {
    if (value == 0) return start;
    if (value == 1) return end;
    const float d = end - start;
    constexpr float period = 0.3f, shift = period / 4;
    return start + d +
           d * std::pow(2.0f, -10.0f * value) *
               std::sin((value - shift) * (2 * std::numbers::pi_v<float>) / period);
}

void RateUsDialog::awake() {
    // The first picture already shows the panel small: the animation starts with the first frame.
    setPanelScale(kStartScale);
}

void RateUsDialog::start() {
    startRoutine(EntryAnimation(), "EntryAnimation");
}

void RateUsDialog::setPanelScale(float s) {
    if (engine::GameObject* panel = rateUsDialog.get()) panel->transform().setLocalScale({s, s, s});
}

engine::Routine RateUsDialog::EntryAnimation() {
    float progress = 0;
    while (true) {
        setPanelScale(EaseOutElastic(kStartScale, kEndScale, progress));
        if (progress == 1) co_return;
        progress = std::clamp(progress + kStep, 0.0f, 1.0f);
        co_await engine::NextFrame{};
    }
}

void RateUsDialog::SetButtonText(const std::string& ok, const std::string& later) {
    const auto labels = gameObject().getComponentsInChildren<engine::Label>(true);
    if (labels.size() > 0) labels[0]->setText(ok);
    if (labels.size() > 1) labels[1]->setText(later);
}

void RateUsDialog::close(bool rated, const char* choice) {
    // A dialog answers once: a second button in the frame it closes does nothing.
    if (destroyRequested()) return;
    engine().destroy(gameObject());
    if (handler) handler(rated);
    if (PluginManager* root = PluginManager::Instance(); root && root->analytics())
        root->analytics()->LogEvent("Rate_Us", {"feedback", choice});
}

void RateUsDialog::RateNow() {
    close(true, "Rate Now");
}

void RateUsDialog::Later() {
    close(false, "Later");
}

}  // namespace TobrelPlugin::UI::RateUs
