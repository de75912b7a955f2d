/*
 * Scrolls a content rectangle by drag, wheel, glide and spring. A drag stores the press point and
 * the content's start, and later drag events place the content from those two. lateUpdate()
 * measures the speed during the drag and, once it ends, glides on with it or springs back.
 * bounds() brings content and view into viewport space, calculateOffset() turns them into the
 * correction that closes a gap, and the moves end in setContentAnchored(), which holds an axis
 * that is switched off.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/input/Input.h"

namespace engine {

namespace {
float& axisOf(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

/// How far content dragged `over` pixels past the edge actually goes: less and less.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = over < 0 ? -1.0f : 1.0f;
    // An overshoot of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43. The result
    // approaches the view size without passing it.
    return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * sign;
}

/// Critically damped approach of `current` to `target` (the usual game-engine smooth damp).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division for omega away from zero.
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // A step that crosses the target lands on it, and the speed becomes 0 because out equals
    // originalTo by then; otherwise the spring would swing past.
    if ((originalTo - current > 0) == (out > originalTo)) {
        out = originalTo;
        velocity = (out - originalTo) / dt;
    }
    return out;
}
}  // namespace

void ScrollRect::awake() {
    engine().require<Input>();
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

void ScrollRect::setContent(RectTransform* rt) {
    content_ = rt ? rt->refAs<RectTransform>() : Ref<RectTransform>();
}
void ScrollRect::setViewport(RectTransform* rt) {
    viewport_ = rt ? rt->refAs<RectTransform>() : Ref<RectTransform>();
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

bool ScrollRect::bounds(Bounds& c, Bounds& v) const {
    RectTransform* vp = viewport();
    RectTransform* ct = content_.get();
    if (!vp || !ct) return false;
    ScreenRect vr = vp->rect();
    v = {rectMin(vr), rectMax(vr)};
    const Transform& vt = vp->transform();
    bool first = true;
    for (Vec3 corner : ct->worldCorners()) {
        // Going through world corners takes the content's scale and rotation into account; the
        // result is the upright box around them in viewport space.
        Vec2 p = vt.inverseTransformPoint(corner).xy();
        if (first) c = {p, p};
        c.min = {std::min(c.min.x, p.x), std::min(c.min.y, p.y)};
        c.max = {std::max(c.max.x, p.x), std::max(c.max.y, p.y)};
        first = false;
    }
    // Content smaller than the view counts as view-sized around the content's pivot.
    Vec2 pivot = ct->pivot();
    for (int a = 0; a < 2; ++a) {
        // The pivot decides where small content rests: height 100 in a view of 300 with pivot y 1
        // has an excess of 200, all of it added below, so the content stays at the top.
        float excess = (axisOf(v.max, a) - axisOf(v.min, a)) - (axisOf(c.max, a) - axisOf(c.min, a));
        if (excess > 0) {
            axisOf(c.min, a) -= excess * axisOf(pivot, a);
            axisOf(c.max, a) += excess * (1 - axisOf(pivot, a));
        }
    }
    return true;
}

Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Bounds c, v;
    if (movement_ == MovementType::Unrestricted || !bounds(c, v)) return {};
    Vec2 offset{};
    // With a view from 0 to 300 and content from -200 to 350, a delta of -100 puts the top at 250,
    // so the offset is 50. Since bounds() makes the content at least view-sized, a gap can open at
    // just one end of an axis. The 0.001 margin ignores rounding noise.
    Vec2 min = c.min + delta, max = c.max + delta;
    if (horizontal_) {
        float maxOff = v.max.x - max.x, minOff = v.min.x - min.x;
        if (minOff < -0.001f)
            offset.x = minOff;
        else if (maxOff > 0.001f)
            offset.x = maxOff;
    }
    if (vertical_) {
        float maxOff = v.max.y - max.y, minOff = v.min.y - min.y;
        if (maxOff > 0.001f)
            offset.y = maxOff;
        else if (minOff < -0.001f)
            offset.y = minOff;
    }
    return offset;
}

void ScrollRect::setContentAnchored(Vec2 p) {
    RectTransform* ct = content_.get();
    if (!ct) return;
    Vec2 cur = ct->anchoredPosition();
    if (!horizontal_) p.x = cur.x;
    if (!vertical_) p.y = cur.y;
    // An unchanged position skips the setter, which would pull and push the content's whole
    // subtree.
    if (!(p == cur)) ct->setAnchoredPosition(p);
}

Vec2 ScrollRect::contentPosition() const {
    RectTransform* ct = content_.get();
    return ct ? ct->anchoredPosition() : Vec2{};
}

void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* ct = content_.get();
    if (!ct) return;
    p += calculateOffset(p - ct->anchoredPosition());
    setContentAnchored(p);
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds c, v;
    if (!bounds(c, v)) return 0;
    float cs = c.max.y - c.min.y, vs = v.max.y - v.min.y;
    // Content that fits has no scroll range to divide by, so the answer is one of the two ends.
    if (cs <= vs + 0.001f) return v.min.y > c.min.y ? 1.0f : 0.0f;
    // Content 500 high in a view of 300 with its bottom 50 below the view's gives 50 / 200 = 0.25.
    // The value is not clamped, so an elastic overshoot reads below 0 or above 1.
    return (v.min.y - c.min.y) / (cs - vs);
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    Bounds c, v;
    RectTransform* ct = content_.get();
    if (!ct || !bounds(c, v)) return;
    float hidden = (c.max.y - c.min.y) - (v.max.y - v.min.y);
    // Value 0 lines up the bottoms. With 200 hidden, value 1 puts the content's bottom 200 below
    // the view's, which lines up the tops.
    float wantMin = v.min.y - value * hidden;
    Vec2 p = ct->anchoredPosition();
    p.y += wantMin - c.min.y;
    setContentAnchored(p);
}

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    RectTransform* vp = viewport();
    if (!isActiveAndEnabled() || !vp || !content_.get()) return;
    *velocity_ = {};
    // From the press, so that the content stays under the finger all the way.
    *pointerStart_ = vp->transform().inverseTransformPoint({e.pressPosition.x, e.pressPosition.y, 0}).xy();
    *contentStart_ = content_->anchoredPosition();
    *dragging_ = true;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    RectTransform* vp = viewport();
    RectTransform* ct = content_.get();
    if (!*dragging_ || !isActiveAndEnabled() || !vp || !ct) return;
    Vec2 local = vp->transform().inverseTransformPoint({e.position.x, e.position.y, 0}).xy();
    // Worked out from the start of the drag, not from the last event, so corrections at an edge do
    // not add up.
    Vec2 position = *contentStart_ + (local - *pointerStart_);
    Vec2 offset = calculateOffset(position - ct->anchoredPosition());
    position += offset;
    // The offset has already brought the content back to the edge; this lets part of the overshoot
    // through. Dragged 100 past the edge of a view 200 high, it ends about 43 past it.
    if (movement_ == MovementType::Elastic) {
        ScreenRect vr = vp->rect();
        if (offset.x != 0) position.x -= rubberDelta(offset.x, vr.width);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, vr.height);
    }
    setContentAnchored(position);
}

void ScrollRect::onEndDrag(const PointerEvent&) {
    *dragging_ = false;
}

void ScrollRect::onScroll(const PointerEvent& e) {
    RectTransform* ct = content_.get();
    if (!isActiveAndEnabled() || !ct) return;
    Vec2 delta = e.scrollDelta;
    delta.y = -delta.y;  // the wheel turned away from the user scrolls up: the content moves down
    // In a view with one axis the stronger wheel direction wins, so a sideways wheel still scrolls
    // a vertical list.
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = ct->anchoredPosition() + delta * sensitivity_;
    // An elastic view may pass the edge here; lateUpdate() springs it back.
    if (movement_ == MovementType::Clamped) position += calculateOffset(position - ct->anchoredPosition());
    setContentAnchored(position);
}

void ScrollRect::onDisable() {
    *dragging_ = false;
    *velocity_ = {};
}

void ScrollRect::lateUpdate() {
    RectTransform* ct = content_.get();
    if (!ct) return;
    float dt = engine().time().unscaledDeltaTime;
    Vec2 anchored = ct->anchoredPosition();
    Vec2 offset = calculateOffset({});
    Vec2& vel = *velocity_;
    bool moving = offset.x != 0 || offset.y != 0 || vel.x != 0 || vel.y != 0;
    if (!*dragging_ && moving && dt > 0) {
        Vec2 position = anchored;
        for (int a = 0; a < 2; ++a) {
            // The spring takes over an axis that is past its edge, even with inertia off; the
            // other axis can still glide.
            if (movement_ == MovementType::Elastic && axisOf(offset, a) != 0) {
                float speed = axisOf(vel, a);
                axisOf(position, a) = smoothDamp(axisOf(anchored, a), axisOf(anchored, a) + axisOf(offset, a),
                                                 speed, elasticity_, dt);
                if (std::fabs(speed) < 1) speed = 0;
                axisOf(vel, a) = speed;
            } else if (inertia_) {
                // The power of dt makes the slowdown independent of the frame rate: two steps of
                // half a second keep the same fraction as one of a second. Below 1 unit per second
                // the glide stops.
                axisOf(vel, a) *= std::pow(deceleration_, dt);
                if (std::fabs(axisOf(vel, a)) < 1) axisOf(vel, a) = 0;
                axisOf(position, a) += axisOf(vel, a) * dt;
            } else {
                axisOf(vel, a) = 0;
            }
        }
        if (movement_ == MovementType::Clamped) position += calculateOffset(position - anchored);
        setContentAnchored(position);
    }
    if (*dragging_ && inertia_ && dt > 0) {
        // Measures the speed the glide starts with. The blend evens out jumps: a frame of 0.02 s
        // takes 20% of the new speed, one of 0.1 s or longer takes it whole. prevPosition_ is also
        // refreshed outside drags, so the first drag frame does not count older movement.
        Vec2 now = ct->anchoredPosition();
        Vec2 fresh = (now - *prevPosition_) / dt;
        vel = lerp(vel, fresh, std::min(1.0f, dt * 10));
    }
    *prevPosition_ = ct->anchoredPosition();
}

void ScrollRect::visitRefs(RefVisitor& v) {
    v(content_);
    v(viewport_);
}

}  // namespace engine
