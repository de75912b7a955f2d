#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void LayoutGroup::awake() {
    rect();
    engine().require<UiSystem>().addLayoutDriver(*this);
}

RectTransform& LayoutGroup::rect() {
    if (auto* rt = gameObject().getComponent<RectTransform>()) return *rt;
    return gameObject().addComponent<RectTransform>();
}

std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (GameObject* ch : gameObject().children())
        if (ch->activeSelf() && !ch->destroyRequested())
            if (auto* rt = ch->getComponent<RectTransform>()) out.push_back(rt);
    return out;
}

float LayoutGroup::startOffset(int axis, float requiredWithoutPadding) {
    float required =
        requiredWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    float available = axis == 0 ? rect().rect().width : rect().rect().height;
    float surplus = available - required;
    float align = axis == 0 ? horizontalAlignment(alignment_) : verticalAlignmentFromTop(alignment_);
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * align;
}

void LayoutGroup::placeChild(RectTransform& child, Vec2 pos, std::optional<float> width,
                             std::optional<float> height) {
    Vec2 size = child.sizeDelta();
    if (width) size.x = *width;
    if (height) size.y = *height;
    Vec2 pivot = child.pivot();
    Vec2 anchored{pos.x + size.x * pivot.x, -pos.y - size.y * (1 - pivot.y)};
    child.setLayout({0, 1}, {0, 1}, anchored, size);
}

LayoutSizes elementLayoutSizes(RectTransform& element, int axis) {
    GameObject& g = element.gameObject();
    LayoutSizes out;
    for (auto* group : g.getComponents<LayoutGroup>()) {
        if (!group->isActiveAndEnabled()) continue;
        LayoutSizes s = group->layoutSizes(axis);
        out.min = std::max(out.min, s.min);
        out.preferred = std::max(out.preferred, s.preferred);
        out.flexible = std::max(out.flexible, s.flexible);
    }
    for (auto* graphic : g.getComponents<Graphic>()) {
        if (!graphic->isActiveAndEnabled()) continue;
        Vec2 p = graphic->preferredSize();
        out.preferred = std::max(out.preferred, axis == 0 ? p.x : p.y);
    }
    out.preferred = std::max(out.preferred, out.min);
    return out;
}

}  // namespace engine
