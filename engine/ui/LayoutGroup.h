#pragma once
// LayoutGroup: the base of the components that place the children of a UI element (grid,
// horizontal strip). The UI module runs every group once per frame before pointer events and again
// before drawing; UiSystem::layout() runs them at once when game code needs the places sooner.
// Children that are inactive are left out. Main thread only.

#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

/// Space kept free inside a rectangle's edges, in pixels.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

/// The sizes an element asks of a layout along one axis.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

class LayoutGroup : public Component {
  public:
    RectOffset padding() const { return padding_; }
    void setPadding(RectOffset p) { padding_ = p; }
    TextAnchor childAlignment() const { return alignment_; }
    void setChildAlignment(TextAnchor a) { alignment_ = a; }

    /// Places the children now.
    virtual void setLayout() = 0;
    /// What this group needs along an axis (0 horizontal, 1 vertical) to hold its children.
    virtual LayoutSizes layoutSizes(int axis) = 0;

    void awake() override;

  protected:
    RectTransform& rect();
    /// Active children that have a rectangle, in sibling order.
    std::vector<RectTransform*> layoutChildren() const;
    /// Where the children's block starts along an axis (from the left, or down from the top), given
    /// the space the block needs without padding.
    float startOffset(int axis, float requiredWithoutPadding);
    /// Anchors the child to the top-left corner and places its corner `pos.x` pixels from the left
    /// edge and `pos.y` pixels down from the top edge; a missing size keeps the child's own.
    static void placeChild(RectTransform& child, Vec2 pos, std::optional<float> width,
                           std::optional<float> height);

    RectOffset padding_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
};

/// What an element asks of a layout along an axis: a layout group's needs, else a picture's or
/// text's own size (as preferred size), else nothing.
LayoutSizes elementLayoutSizes(RectTransform& element, int axis);

}  // namespace engine
