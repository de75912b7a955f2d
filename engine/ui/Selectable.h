#pragma once
// Selectable: the base of the controls the player presses (buttons, switches, text fields). It is
// interactable or not, and tints its target graphic for its state: normal, pressed, or not
// interactable (dimmed). A control that is not interactable ignores presses but still takes the
// pointer hit, so nothing under it reacts. Works on UI elements and on sprites with 2D colliders.
// Main thread only.

#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// The tints of a control's states.
struct ColorBlock {
    Color normal = Color::white();
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    /// The graphic tinted for the state; by default (and after null) the one on the control's own
    /// object, also when that is added after the control.
    Graphic* targetGraphic() const { return target_.get(); }
    void setTargetGraphic(Graphic* g);
    ColorBlock colors() const { return colors_; }
    void setColors(ColorBlock c);
    /// Pressed and not yet released.
    bool isPressed() const { return *pressed_; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void visitRefs(RefVisitor& v) override { v(target_); }

  protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
    /// Interactable, enabled and active.
    bool canReact() const { return interactable_ && isActiveAndEnabled(); }
    void updateTint();

  private:
    bool interactable_ = true;
    Ref<Graphic> target_;
    ColorBlock colors_;
    Transient<bool> pressed_;
};

}  // namespace engine
