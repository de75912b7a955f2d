#pragma once
// GridLayoutGroup: places the children in a grid of equal cells, row by row (or column by column),
// with padding, spacing and the alignment of the whole block. With a flexible constraint the
// rectangle's width decides how many cells fit in a row; a fixed column or row count overrides
// that. Cells are sized to the cell size. Main thread only.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize() const { return cellSize_; }
    void setCellSize(Vec2 s) { cellSize_ = s; }
    Vec2 spacing() const { return spacing_; }
    void setSpacing(Vec2 s) { spacing_ = s; }
    Corner startCorner() const { return corner_; }
    void setStartCorner(Corner c) { corner_ = c; }
    Axis startAxis() const { return axis_; }
    void setStartAxis(Axis a) { axis_ = a; }
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint c) { constraint_ = c; }
    int constraintCount() const { return constraintCount_; }
    /// At least 1.
    void setConstraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

    void setLayout() override;
    LayoutSizes layoutSizes(int axis) override;

  private:
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{0, 0};
    Corner corner_ = Corner::UpperLeft;
    Axis axis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace engine
