/*
 * Turns anchors, pivot, anchored position and size delta into a Transform local position, and
 * reads moves of the Transform back into the anchored position. Pulling reads, pushing writes, and
 * both compare with the position last written. The single-value setters go through change(), which
 * pulls the branch with the old values, alters them and pushes the branch with the new ones; the
 * order matters, because a push overwrites a move that has not been read yet. Tree passes hand a
 * Place from parent to child, while single queries find it through placeOf().
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {

// Rectangles that do not meet would get a negative size, so it is clamped: x ranges 0..10 and
// 20..30 give x0 = 20 and x1 = 10, and the width becomes 0 instead of -10.
ScreenRect intersectRects(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vec2 kOne{1, 1};
}  // namespace

bool RectTransform::isRootCanvas() const {
    return placeOf().rootCanvas;
}

RectTransform::Place RectTransform::placeOf() const {
    // The screen is the frame for an object without a parent and for a root canvas; other elements
    // replace it below.
    Place p{{{0, 0}, {kCanvasWidth, kCanvasHeight}}, false, false};
    for (GameObject* a = gameObject().parent(); a && !p.insideCanvas; a = a->parent())
        p.insideCanvas = a->getComponent<Canvas>() != nullptr;
    p.rootCanvas = !p.insideCanvas && gameObject().getComponent<Canvas>();
    GameObject* parent = gameObject().parent();
    if (!parent || p.rootCanvas) return p;
    if (auto* prt = parent->getComponent<RectTransform>()) {
        const ScreenRect r = prt->rect();
        p.parent = {rectMin(r), rectSize(r)};
    } else {
        p.parent = {{0, 0}, {0, 0}};  // under a plain object: a point at its origin
    }
    return p;
}

// Spares the child a walk upwards. The frame depends on this element's size and pivot, not on its
// position, so it is the same before and after a pull.
RectTransform::Place RectTransform::childPlace(const Place& mine, const GameObject& child) const {
    const bool inside = mine.insideCanvas || gameObject().getComponent<Canvas>();
    const ScreenRect r = rectIn(mine);
    return {{rectMin(r), rectSize(r)}, !inside && child.getComponent<Canvas>(), inside};
}

RectTransform::Frame RectTransform::parentFrame() const {
    return placeOf().parent;
}

Vec2 RectTransform::anchorReference(const Frame& f) const {
    Vec2 aMin = f.min + mul(anchorMin_, f.size);
    Vec2 aMax = f.min + mul(anchorMax_, f.size);
    return aMin + mul(aMax - aMin, pivot_);
}

Vec2 RectTransform::sizeIn(const Frame& f) const {
    return mul(anchorMax_ - anchorMin_, f.size) + sizeDelta_;
}

ScreenRect RectTransform::rect() const {
    return rectIn(placeOf());
}

ScreenRect RectTransform::rectIn(const Place& p) const {
    // Uses the fixed screen size, so the answer holds even before push() has reset the canvas's
    // anchors and size delta.
    if (p.rootCanvas) return {-kCanvasWidth * 0.5f, -kCanvasHeight * 0.5f, kCanvasWidth, kCanvasHeight};
    Vec2 s = sizeIn(p.parent);
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::pull() const {
    if (!hasWritten_) return;
    Vec3 local = transform().localPosition();
    // Checked before parentFrame(), which has to walk up the hierarchy, so an element that has not
    // moved costs little.
    if (local.x == written_.x && local.y == written_.y) return;
    pull(parentFrame());
}

void RectTransform::pull(const Frame& parent) const {
    if (!hasWritten_) return;
    Vec3 local = transform().localPosition();
    if (local.x == written_.x && local.y == written_.y) return;
    anchoredPosition_ = local.xy() - anchorReference(parent);
    written_ = local;
}

void RectTransform::push(const Place& place) {
    if (place.rootCanvas) {
        // A root canvas always covers the screen, its pivot at the screen's centre.
        anchorMin_ = {0, 0};
        anchorMax_ = {1, 1};
        pivot_ = {0.5f, 0.5f};
        anchoredPosition_ = {0, 0};
        sizeDelta_ = {0, 0};
        // Set in world space, since a root canvas may have a parent with a place of its own; z is
        // kept.
        Vec3 world = transform().position();
        Vec3 want{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f, world.z};
        if (world.x != want.x || world.y != want.y) transform().setPosition(want);
        written_ = transform().localPosition();
        hasWritten_ = true;
        return;
    }
    Vec3 local = transform().localPosition();
    Vec2 p = anchorReference(place.parent) + anchoredPosition_;
    if (local.x != p.x || local.y != p.y) transform().setLocalPosition({p.x, p.y, local.z});
    written_ = {p.x, p.y, local.z};
    hasWritten_ = true;
}

namespace {
template <class F>
void forTree(GameObject& g, F&& f) {
    for (GameObject* ch : g.children())
        if (auto* rt = ch->getComponent<RectTransform>()) f(*rt);
}
}  // namespace

void RectTransform::pullTree() {
    pullTree(placeOf());
}

void RectTransform::pullTree(const Place& place) {
    pull(place.parent);
    forTree(gameObject(), [&](RectTransform& rt) { rt.pullTree(childPlace(place, rt.gameObject())); });
}

void RectTransform::pushTree() {
    pushTree(placeOf());
}

void RectTransform::pushTree(const Place& place) {
    push(place);
    forTree(gameObject(), [&](RectTransform& rt) { rt.pushTree(childPlace(place, rt.gameObject())); });
}

void RectTransform::syncHierarchy() {
    pullTree();
    pushTree();
}

void RectTransform::syncChanged() {
    syncChanged(placeOf());
}

void RectTransform::syncChanged(const Place& place) {
    GameObject& g = gameObject();
    // Places below derive from this rectangle, so a change here takes the whole branch, pulled in
    // full before the push writes over it.
    if (g.layoutChangedItself()) {
        g.clearLayoutDirtyTree();
        pullTree(place);
        pushTree(place);
        return;
    }
    g.clearLayoutDirty();
    forTree(g, [&](RectTransform& rt) {
        if (rt.gameObject().layoutDirty()) rt.syncChanged(childPlace(place, rt.gameObject()));
    });
}

template <class F>
void RectTransform::change(F&& f) {
    // Must come before f(): a child's pending move has to be read against the old rectangle, not
    // the resized one. The snapshot is taken afterwards, so a move read back here does not count
    // as a change made by f().
    pullTree();
    const std::array<Vec2, 5> before{anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_};
    f();
    // A new size moves nothing by itself, yet fitters and groups above and below depend on it.
    if (before != std::array<Vec2, 5>{anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_})
        gameObject().markLayoutDirty();
    pushTree();
}

Vec2 RectTransform::anchoredPosition() const {
    pull();
    return anchoredPosition_;
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - mul(sizeDelta_, pivot_);
}
Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + mul(sizeDelta_, kOne - pivot_);
}

void RectTransform::setAnchorMin(Vec2 v) {
    change([&] { anchorMin_ = v; });
}
void RectTransform::setAnchorMax(Vec2 v) {
    change([&] { anchorMax_ = v; });
}
void RectTransform::setPivot(Vec2 v) {
    change([&] { pivot_ = v; });
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    change([&] { anchoredPosition_ = v; });
}
void RectTransform::setSizeDelta(Vec2 v) {
    change([&] { sizeDelta_ = v; });
}

void RectTransform::setOffsetMin(Vec2 v) {
    change([&] {
        // Takes the offset from the size and shifts the pivot so that the opposite corner stays.
        // With size delta 100, pivot 0.5 and position 0, the lower offset is -50; setting -30
        // gives size delta 80 and position 10, and the upper offset is still 10 + 40 = 50.
        Vec2 offset = v - (anchoredPosition_ - mul(sizeDelta_, pivot_));
        sizeDelta_ -= offset;
        anchoredPosition_ += mul(offset, kOne - pivot_);
    });
}

void RectTransform::setOffsetMax(Vec2 v) {
    change([&] {
        Vec2 offset = v - (anchoredPosition_ + mul(sizeDelta_, kOne - pivot_));
        sizeDelta_ += offset;
        anchoredPosition_ += mul(offset, pivot_);
    });
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    change([&] {
        // Solves sizeIn() for the size delta: 280 pixels between anchors 0 and 1 of a parent 300
        // wide need 280 - 300 = -20.
        Frame f = parentFrame();
        if (axis == Axis::Horizontal)
            sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * f.size.x;
        else
            sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * f.size.y;
    });
}

void RectTransform::setSize(Vec2 size) {
    change([&] { sizeDelta_ = size - mul(anchorMax_ - anchorMin_, parentFrame().size); });
}

void RectTransform::placeInParent(const ScreenRect& r) {
    // Set separately because setLayout() leaves the pivot alone; at (0, 0) the anchored position
    // is the bottom-left corner itself.
    setPivot({0, 0});
    setLayout({0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
}

void RectTransform::setLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta) {
    // Without this, a Transform moved elsewhere would go unnoticed in the comparison, and the
    // early return would leave the element where it was moved to.
    pull();
    if (anchorMin_ == anchorMin && anchorMax_ == anchorMax && anchoredPosition_ == anchoredPosition &&
        sizeDelta_ == sizeDelta)
        return;
    change([&] {
        anchorMin_ = anchorMin;
        anchorMax_ = anchorMax;
        anchoredPosition_ = anchoredPosition;
        sizeDelta_ = sizeDelta;
    });
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    pull();
    ScreenRect r = rect();
    Mat4 m = transform().localToWorld();
    return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
            m.transformPoint({r.x + r.width, r.y + r.height, 0}), m.transformPoint({r.x + r.width, r.y, 0})};
}

ScreenRect RectTransform::worldRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    pull();
    // Taking the point into local space lets a plain rectangle test serve rotated and scaled
    // elements.
    Vec3 local = transform().inverseTransformPoint({screen.x, screen.y, 0});
    return rectContains(rect(), local.xy());
}

void RectTransform::awake() {
    Vec3 local = transform().localPosition();
    if (!hasWritten_ && (local.x != 0 || local.y != 0)) {
        // Added to an object that was placed already: keep its place.
        anchoredPosition_ = local.xy() - anchorReference(parentFrame());
        written_ = local;
        hasWritten_ = true;
    }
    pushTree();
}

void RectTransform::onParentChanged(bool keepWorld) {
    // Moves made to the children have to be read before pushTree() below writes their positions
    // anew.
    forTree(gameObject(), [](RectTransform& rt) { rt.pullTree(); });
    if (keepWorld) {
        // The Transform kept its world place: read the new anchored position from it. Otherwise
        // the local layout values stay and the place follows from the new parent.
        anchoredPosition_ = transform().localPosition().xy() - anchorReference(parentFrame());
    }
    pushTree();
}

}  // namespace engine
