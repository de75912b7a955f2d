#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/UiSystem.h"

namespace engine {

void ContentSizeFitter::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
    engine().require<UiSystem>().addLayoutDriver(*this);
}

void ContentSizeFitter::fit() {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    auto apply = [&](FitMode mode, int axis) {
        if (mode == FitMode::Unconstrained) return;
        LayoutSizes s = elementLayoutSizes(*rt, axis);
        float want = mode == FitMode::MinSize ? s.min : s.preferred;
        float have = axis == 0 ? rt->rect().width : rt->rect().height;
        if (want != have)
            rt->setSizeWithCurrentAnchors(
                axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, want);
    };
    apply(horizontal_, 0);
    apply(vertical_, 1);
}

}  // namespace engine
