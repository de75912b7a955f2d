#pragma once
// RectTransform: the rectangle of a UI element, placed inside its parent's rectangle by anchors, a
// pivot, an anchored position and a size delta. A root canvas covers the logical screen.
//
// Units are logical screen pixels, x to the right and y up from the bottom-left corner of the screen
// (the camera's screen space). The rectangle decides the object's Transform local position: the
// local position is the pivot's place relative to the parent's pivot. A move of the Transform made
// elsewhere (a tween, a pager) is read back as a new anchored position, so both stay in step. A
// rectangle added to an object that was moved already keeps the object's place; on a fresh object
// it starts at anchored position (0, 0).
//
// Main thread only.

#include <array>

#include "engine/core/Engine.h"
#include "engine/render/RenderContext.h"

namespace engine {

/// The logical screen every canvas lays out on.
inline constexpr float kCanvasWidth = static_cast<float>(kLogicalWidth);
inline constexpr float kCanvasHeight = static_cast<float>(kLogicalHeight);

// Helpers for screen rectangles (x, y is the bottom-left corner, y up).
inline Vec2 rectMin(const ScreenRect& r) {
    return {r.x, r.y};
}
inline Vec2 rectMax(const ScreenRect& r) {
    return {r.x + r.width, r.y + r.height};
}
inline Vec2 rectSize(const ScreenRect& r) {
    return {r.width, r.height};
}
inline Vec2 rectCenter(const ScreenRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}
/// Edges included, so that touching rectangles share their border.
inline bool rectContains(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
/// The overlap of two rectangles (zero size when they do not meet).
ScreenRect intersectRects(const ScreenRect& a, const ScreenRect& b);

class RectTransform : public ComponentOf<RectTransform> {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    /// The pivot's place relative to the anchor reference point.
    Vec2 anchoredPosition() const;
    /// The size minus the size of the anchor box.
    Vec2 sizeDelta() const { return sizeDelta_; }
    /// The lower-left corner relative to the lower-left anchor.
    Vec2 offsetMin() const;
    /// The upper-right corner relative to the upper-right anchor.
    Vec2 offsetMax() const;

    // Setters keep the other values as engines do: anchors and pivot keep the anchored position
    // and size delta; offsets move one edge and keep the other.
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    /// Sets the size along one axis while keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    /// Sets both sizes while keeping the anchors.
    void setSize(Vec2 size);
    /// Sets anchors, anchored position and size delta at once (layout groups drive children this
    /// way); nothing moves when they are unchanged.
    void setLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);
    /// Pins the element to a fixed rectangle measured from its parent's bottom-left corner (anchors
    /// and pivot at that corner); under a full-screen canvas `r` is the screen rectangle.
    void placeInParent(const ScreenRect& r);

    /// The rectangle in the element's own space: its origin is the pivot.
    ScreenRect rect() const;
    Vec2 size() const { return rectSize(rect()); }
    /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right (scale and rotation
    /// of the transforms included).
    std::array<Vec3, 4> worldCorners() const;
    /// The screen rectangle that holds the four world corners.
    ScreenRect worldRect() const;
    /// Whether a screen point lies inside the (possibly rotated or scaled) rectangle.
    bool containsScreenPoint(Vec2 screen) const;

    /// Brings the Transform and this rectangle in step for this element and every element below it.
    /// The UI module calls it every frame; setters call it themselves.
    void syncHierarchy();
    /// The same for just what changed since the UI last laid it out (the layout marks of
    /// GameObject): a branch whose own object changed is brought in step whole, one that only
    /// holds a change further down is passed through; the marks of what it passes are cleared.
    void syncChanged();
    /// True when this object carries the canvas that no other canvas encloses.
    bool isRootCanvas() const;

    void awake() override;
    void onParentChanged(bool keepWorld) override;

  private:
    struct Frame {
        Vec2 min, size;  // the parent's rectangle in the parent's own space
    };
    /// Where an element stands in a tree pass: its parent's frame and whether it is the root canvas,
    /// handed down from the parent so that nobody walks up the hierarchy again.
    struct Place {
        Frame parent;
        bool rootCanvas;
        bool insideCanvas;  // some object above this one carries a canvas
    };
    Frame parentFrame() const;
    /// This element's place, found by walking up the hierarchy once.
    Place placeOf() const;
    /// The place of a child element of this one, which stands at `mine`.
    Place childPlace(const Place& mine, const GameObject& child) const;
    Vec2 anchorReference(const Frame& f) const;
    Vec2 sizeIn(const Frame& f) const;
    ScreenRect rectIn(const Place& p) const;
    /// Reads a move of the Transform made elsewhere back into the anchored position.
    void pull() const;
    void pull(const Frame& parent) const;
    /// Writes the local position that the rectangle asks for.
    void push(const Place& p);
    void pullTree();
    void pullTree(const Place& p);
    void pushTree();
    void pushTree(const Place& p);
    void syncChanged(const Place& p);
    template <class F>
    void change(F&& f);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    mutable Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    // The local position last written; a different one means somebody else moved the Transform.
    mutable Vec3 written_{};
    bool hasWritten_ = false;
};

}  // namespace engine
