#pragma once
// ScrollRect: a scroll view. Dragging inside it moves its content (vertically unless told
// otherwise), the mouse wheel scrolls it, and the content position can be read and set. Movement
// stops at the content's edges (clamped), springs back past them (elastic, the default), or is free;
// after a drag the content glides on and slows down (inertia) unless that is switched off. Bounds are
// the viewport's rectangle (the scroll view's own unless set) against the content's. Main thread only.

#include "engine/input/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public ComponentOf<ScrollRect>,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* rt);
    /// The visible area; the scroll view's own rectangle when unset.
    RectTransform* viewport() const;
    void setViewport(RectTransform* rt);
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movement_; }
    void setMovementType(MovementType m) { movement_ = m; }
    /// Seconds an elastic view takes to spring back.
    float elasticity() const { return elasticity_; }
    void setElasticity(float s) { elasticity_ = s; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    /// Fraction of the speed kept after one second of gliding.
    float decelerationRate() const { return deceleration_; }
    void setDecelerationRate(float r) { deceleration_ = r; }
    /// Pixels per wheel notch.
    float scrollSensitivity() const { return sensitivity_; }
    void setScrollSensitivity(float s) { sensitivity_ = s; }

    /// The content's anchored position: how far it has been scrolled.
    Vec2 contentPosition() const;
    /// Moves the content (kept within the bounds unless the movement is free).
    void setContentPosition(Vec2 p);
    /// 0 with the content's bottom in view, 1 with its top in view.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return *velocity_; }
    void setVelocity(Vec2 v) { *velocity_ = v; }
    void stopMovement() { *velocity_ = {}; }
    bool isDragging() const { return *dragging_; }

    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e) override;
    void awake() override;
    void onDisable() override;
    void lateUpdate() override;
    void visitRefs(RefVisitor& v) override;

  private:
    struct Bounds {
        Vec2 min, max;
    };
    /// The content's bounds and the view's, in the viewport's own space.
    bool bounds(Bounds& content, Bounds& view) const;
    /// How far the content must move so that, moved by `delta`, it stays within the view.
    Vec2 calculateOffset(Vec2 delta) const;
    void setContentAnchored(Vec2 p);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = false;
    bool vertical_ = true;
    MovementType movement_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float deceleration_ = 0.135f;
    float sensitivity_ = 50.0f;
    Transient<Vec2> velocity_;
    Transient<Vec2> pointerStart_;
    Transient<Vec2> contentStart_;
    Transient<Vec2> prevPosition_;
    Transient<Vec2> springSpeed_;
    Transient<bool> dragging_;
};

}  // namespace engine
