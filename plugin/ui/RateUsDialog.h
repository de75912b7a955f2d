#pragma once
// RateUsDialog: the two-button rate dialog (template PluginResources.RateUsDialog). Its panel
// springs into view with an elastic scale from 0.5 to 1 over about fifty frames; the rate button
// reports true and the later button false to the opener's handler, each with a "Rate_Us" event,
// and both close the dialog. Opened by UIManager::ShowRateUsDialog. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI::RateUs {

class RateUsDialog : public engine::ComponentOf<RateUsDialog> {
  public:
    /// The opener's handler: true for "rate now", false for "later".
    std::function<void(bool)> handler;
    /// The panel the entry animation scales (set in the template).
    engine::Ref<engine::GameObject> rateUsDialog;

    /// The entry animation: one step per frame until the panel stands at scale 1.
    engine::Routine EntryAnimation();
    /// Bound to the rate button.
    void RateNow();
    /// Bound to the later button.
    void Later();
    /// start at 0, end at 1; in between start + d + d * 2^(-10 t) * sin((t - 0.075) * 2 pi / 0.3)
    /// with d = end - start: a spring with period 0.3 that overshoots once by about 38 % of d.
    static float EaseOutElastic(float start, float end, float value);
    /// Puts `ok` into the first label beneath the dialog and `later` into the second (the template
    /// keeps the rate button's label first).
    void SetButtonText(const std::string& ok, const std::string& later);

    void awake() override;
    void start() override;
    void visitRefs(engine::RefVisitor& v) override { v(rateUsDialog); }

  private:
    void close(bool rated, const char* choice);
    void setPanelScale(float s);
};

}  // namespace TobrelPlugin::UI::RateUs
