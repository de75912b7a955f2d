#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {
int ceilDiv(int a, int b) {
    return b <= 0 ? a : static_cast<int>((static_cast<long long>(a) + b - 1) / b);
}

/// How many cells fit along an axis of the given length.
int cellsThatFit(float length, int padding, float cell, float spacing) {
    if (cell + spacing <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((length - static_cast<float>(padding) + spacing + 0.001f) /
                                                   (cell + spacing))));
}
}  // namespace

LayoutSizes GridLayoutGroup::layoutSizes(int axis) {
    int n = static_cast<int>(layoutChildren().size());
    if (axis == 0) {
        int minColumns = 0, preferredColumns = 0;
        if (constraint_ == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = constraintCount_;
        } else if (constraint_ == Constraint::FixedRowCount) {
            minColumns = preferredColumns = ceilDiv(n, constraintCount_);
        } else {
            minColumns = 1;
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        auto width = [&](int cols) {
            return static_cast<float>(padding_.horizontal()) +
                   (cellSize_.x + spacing_.x) * static_cast<float>(cols) - spacing_.x;
        };
        return {width(minColumns), std::max(width(minColumns), width(preferredColumns)), 0};
    }
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = ceilDiv(n, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        int perRow = cellsThatFit(rect().rect().width, padding_.horizontal(), cellSize_.x, spacing_.x);
        minRows = ceilDiv(n, perRow);
    }
    float h = static_cast<float>(padding_.vertical()) +
              (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    return {h, h, 0};
}

void GridLayoutGroup::setLayout() {
    auto children = layoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    ScreenRect r = rect().rect();

    int countX = 1, countY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        countX = constraintCount_;
        if (n > countX) countY = ceilDiv(n, countX);
    } else if (constraint_ == Constraint::FixedRowCount) {
        countY = constraintCount_;
        if (n > countY) countX = ceilDiv(n, countY);
    } else {
        countX = cellsThatFit(r.width, padding_.horizontal(), cellSize_.x, spacing_.x);
        countY = cellsThatFit(r.height, padding_.vertical(), cellSize_.y, spacing_.y);
    }

    int cornerX = static_cast<int>(corner_) % 2;
    int cornerY = static_cast<int>(corner_) / 2;
    int perMainAxis = 0, actualX = 0, actualY = 0;
    if (axis_ == Axis::Horizontal) {
        perMainAxis = countX;
        actualX = std::clamp(countX, 1, n);
        actualY = constraint_ == Constraint::FixedRowCount ? std::min(countY, n)
                                                           : std::clamp(countY, 1, ceilDiv(n, perMainAxis));
    } else {
        perMainAxis = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = constraint_ == Constraint::FixedColumnCount
                      ? std::min(countX, n)
                      : std::clamp(countX, 1, ceilDiv(n, perMainAxis));
    }

    // The block's size decides where it starts; cells beyond it (more rows than the rectangle
    // holds) continue past the block's end.
    Vec2 required{static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
                  static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y};
    Vec2 start{startOffset(0, required.x), startOffset(1, required.y)};

    for (int i = 0; i < n; ++i) {
        int px = axis_ == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int py = axis_ == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        Vec2 pos{start.x + (cellSize_.x + spacing_.x) * static_cast<float>(px),
                 start.y + (cellSize_.y + spacing_.y) * static_cast<float>(py)};
        placeChild(*children[static_cast<size_t>(i)], pos, cellSize_.x, cellSize_.y);
    }
}

}  // namespace engine
