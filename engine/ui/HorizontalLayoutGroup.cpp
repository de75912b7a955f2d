#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>

namespace engine {

LayoutSizes HorizontalLayoutGroup::childSizes(RectTransform& child, int axis) const {
    bool control = axis == 0 ? controlWidth_ : controlHeight_;
    bool expand = axis == 0 ? expandWidth_ : expandHeight_;
    LayoutSizes s;
    if (control) {
        s = elementLayoutSizes(child, axis);
    } else {
        float own = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
        s = {own, own, 0};
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

LayoutSizes HorizontalLayoutGroup::layoutSizes(int axis) {
    auto children = layoutChildren();
    float pad = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    LayoutSizes total{pad, pad, 0};
    for (auto* child : children) {
        LayoutSizes s = childSizes(*child, axis);
        if (axis == 1) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing_;
            total.preferred += s.preferred + spacing_;
            total.flexible += s.flexible;
        }
    }
    if (axis == 0 && !children.empty()) {
        total.min -= spacing_;
        total.preferred -= spacing_;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalLayoutGroup::layoutAxis(int axis, const std::vector<RectTransform*>& children,
                                       std::vector<Vec2>& pos, std::vector<Vec2>& size,
                                       std::vector<bool>& keepSize) {
    ScreenRect r = rect().rect();
    float length = axis == 0 ? r.width : r.height;
    bool control = axis == 0 ? controlWidth_ : controlHeight_;
    float align = axis == 0 ? horizontalAlignment(alignment_) : verticalAlignmentFromTop(alignment_);
    auto set = [&](size_t i, float p, float s, bool keep) {
        (axis == 0 ? pos[i].x : pos[i].y) = p;
        (axis == 0 ? size[i].x : size[i].y) = s;
        if (keep) keepSize[i * 2 + static_cast<size_t>(axis)] = true;
    };

    if (axis == 1) {
        // Across the row: each child on its own, aligned in the inner height.
        float inner = length - static_cast<float>(padding_.vertical());
        for (size_t i = 0; i < children.size(); ++i) {
            LayoutSizes s = childSizes(*children[i], 1);
            float upper = s.flexible > 0 ? length : s.preferred;
            float required = std::max(s.min, std::min(inner, upper));
            float start = startOffset(1, required);
            if (control)
                set(i, start, required, false);
            else
                set(i, start + (required - children[i]->sizeDelta().y) * align, 0, true);
        }
        return;
    }

    LayoutSizes total = layoutSizes(0);
    float p = static_cast<float>(padding_.left);
    float perFlexible = 0;
    float surplus = length - total.preferred;
    if (surplus > 0) {
        if (total.flexible == 0)
            p = startOffset(0, total.preferred - static_cast<float>(padding_.horizontal()));
        else
            perFlexible = surplus / total.flexible;
    }
    float t = 0;
    if (total.min != total.preferred) t = clamp01((length - total.min) / (total.preferred - total.min));
    for (size_t i = 0; i < children.size(); ++i) {
        LayoutSizes s = childSizes(*children[i], 0);
        float cell = lerp(s.min, s.preferred, t) + s.flexible * perFlexible;
        if (control)
            set(i, p, cell, false);
        else
            set(i, p + (cell - children[i]->sizeDelta().x) * align, 0, true);
        p += cell + spacing_;
    }
}

void HorizontalLayoutGroup::setLayout() {
    auto children = layoutChildren();
    if (children.empty()) return;
    std::vector<Vec2> pos(children.size()), size(children.size());
    std::vector<bool> keep(children.size() * 2, false);
    layoutAxis(0, children, pos, size, keep);
    layoutAxis(1, children, pos, size, keep);
    for (size_t i = 0; i < children.size(); ++i) {
        std::optional<float> w, h;
        if (!keep[i * 2]) w = size[i].x;
        if (!keep[i * 2 + 1]) h = size[i].y;
        placeChild(*children[i], pos[i], w, h);
    }
}

}  // namespace engine
