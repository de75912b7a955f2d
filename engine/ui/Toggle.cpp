/*
 * Keeps a switch's value and its check graphic in step; clicks go through the same setter as code
 * does.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the listeners run, so one that sets the same value again returns at once
    // above.
    isOn_ = on;
    showGraphic();
    onValueChanged_.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g ? g->refAs<Graphic>() : Ref<Graphic>();
    showGraphic();
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (!canReact()) return;
    setIsOn(!isOn_);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    showGraphic();
}

void Toggle::visitRefs(RefVisitor& v) {
    Selectable::visitRefs(v);
    v(graphic_);
    onValueChanged_.visitRefs(v);
}

}  // namespace engine
