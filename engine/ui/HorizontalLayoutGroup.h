#pragma once
// HorizontalLayoutGroup: places the children side by side from left to right, with padding,
// spacing and the alignment of the row. When the group controls the children's sizes it gives them
// their preferred sizes (a picture's or text's own size), shrunk to fit when the row is too short;
// when it forces expansion the spare width is shared among the children's cells. Defaults as the
// usual engine: control and expand on both axes. Main thread only.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup, LayoutGroup> {
  public:
    float spacing() const { return spacing_; }
    void setSpacing(float s) { spacing_ = s; }
    bool childControlWidth() const { return controlWidth_; }
    void setChildControlWidth(bool on) { controlWidth_ = on; }
    bool childControlHeight() const { return controlHeight_; }
    void setChildControlHeight(bool on) { controlHeight_ = on; }
    bool childForceExpandWidth() const { return expandWidth_; }
    void setChildForceExpandWidth(bool on) { expandWidth_ = on; }
    bool childForceExpandHeight() const { return expandHeight_; }
    void setChildForceExpandHeight(bool on) { expandHeight_ = on; }

    void setLayout() override;
    LayoutSizes layoutSizes(int axis) override;

  private:
    LayoutSizes childSizes(RectTransform& child, int axis) const;
    void layoutAxis(int axis, const std::vector<RectTransform*>& children, std::vector<Vec2>& pos,
                    std::vector<Vec2>& size, std::vector<bool>& keepSize);

    float spacing_ = 0;
    bool controlWidth_ = true;
    bool controlHeight_ = true;
    bool expandWidth_ = true;
    bool expandHeight_ = true;
};

}  // namespace engine
