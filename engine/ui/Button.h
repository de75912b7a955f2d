#pragma once
// Button: a control whose click listeners run when the player clicks it (press and release on it
// without a drag) while it is interactable.
//
//   button.onClick().addListener([&] { play(); });
//
// Main thread only.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public ComponentOf<Button, Selectable>, public PointerClickHandler {
  public:
    UiEvent<>& onClick() { return onClick_; }

    void onPointerClick(const PointerEvent& e) override;
    void visitRefs(RefVisitor& v) override;

  private:
    UiEvent<> onClick_;
};

}  // namespace engine
