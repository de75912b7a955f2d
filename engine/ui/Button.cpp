#include "engine/ui/Button.h"

namespace engine {

void Button::onPointerClick(const PointerEvent&) {
    if (!canReact()) return;
    onClick_.invoke();
}

void Button::visitRefs(RefVisitor& v) {
    Selectable::visitRefs(v);
    onClick_.visitRefs(v);
}

}  // namespace engine
