#pragma once
// Toggle: an on/off switch. A click flips it; every change of the value (a click or setIsOn) runs
// the value-changed listeners with the new value, while setIsOnWithoutNotify changes it quietly.
// Its check graphic is shown while it is on. Main thread only.

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle : public ComponentOf<Toggle, Selectable>, public PointerClickHandler {
  public:
    bool isOn() const { return isOn_; }
    /// Changes the value; the listeners run when it differs from the old one.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    UiEvent<bool>& onValueChanged() { return onValueChanged_; }
    /// Shown while the switch is on (a check mark, a knob picture).
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    void onPointerClick(const PointerEvent& e) override;
    void onEnable() override;
    void visitRefs(RefVisitor& v) override;

  private:
    void showGraphic();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    UiEvent<bool> onValueChanged_;
};

}  // namespace engine
