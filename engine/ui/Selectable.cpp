/*
 * Turns the interactable and pressed flags into a tint on the target graphic. The setters,
 * releases, accepted presses and onEnable() end in updateTint(), which falls back to the object's
 * own Graphic when the target is gone and does nothing if there is none.
 */
#include "engine/ui/Selectable.h"

#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::awake() {
    engine().require<Input>();
    if (!target_.alive())
        if (auto* g = gameObject().getComponent<Graphic>()) target_ = g->refAs<Graphic>();
}

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    // Drops a press under way, so the control does not look pressed when it is switched on again.
    if (!on) *pressed_ = false;
    updateTint();
}

void Selectable::setTargetGraphic(Graphic* g) {
    // The old target is reset while it is still known; later updates reach just the new one.
    if (Graphic* old = target_.get()) old->setTint(Color::white());
    target_ = g ? g->refAs<Graphic>() : Ref<Graphic>();
    updateTint();
}

void Selectable::setColors(ColorBlock c) {
    colors_ = c;
    updateTint();
}

void Selectable::updateTint() {
    // A picture added after the control is found here.
    if (!target_.alive())
        if (auto* own = gameObject().getComponent<Graphic>()) target_ = own->refAs<Graphic>();
    Graphic* g = target_.get();
    if (!g) return;
    if (!interactable_)
        g->setTint(colors_.disabled);
    else if (*pressed_)
        g->setTint(colors_.pressed);
    else
        g->setTint(colors_.normal);
}

void Selectable::onPointerDown(const PointerEvent&) {
    if (!canReact()) return;
    *pressed_ = true;
    updateTint();
}

void Selectable::onPointerUp(const PointerEvent&) {
    *pressed_ = false;
    updateTint();
}

void Selectable::onEnable() {
    updateTint();
}

void Selectable::onDisable() {
    *pressed_ = false;
    if (Graphic* g = target_.get()) g->setTint(Color::white());
}

}  // namespace engine
