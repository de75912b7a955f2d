#include "engine/input/PointerRouter.h"

#include <set>

#include "engine/input/Input.h"
#include "engine/input/InputSurface.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
/// Calls `f` on every enabled handler of type T on the object.
template <class T, class F>
void send(GameObject* target, F&& f) {
    if (!target || !target->activeInHierarchy()) return;
    auto comps = target->components();  // a handler may add or remove components
    for (auto& c : comps)
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<T*>(c.get())) f(*h);
}
}  // namespace

PointerRouter::PointerRouter(Engine& engine, Input& input) : engine_(engine), input_(input) {}

bool PointerRouter::handlesPointer(const GameObject& object) {
    for (const GameObject* g = &object; g; g = g->parent())
        for (auto& c : g->components()) {
            if (!c->isActiveAndEnabled()) continue;
            Component* p = c.get();
            if (dynamic_cast<PointerDownHandler*>(p) || dynamic_cast<PointerUpHandler*>(p) ||
                dynamic_cast<PointerClickHandler*>(p) || dynamic_cast<BeginDragHandler*>(p) ||
                dynamic_cast<DragHandler*>(p) || dynamic_cast<EndDragHandler*>(p) ||
                dynamic_cast<ScrollHandler*>(p))
                return true;
        }
    return false;
}

GameObject* PointerRouter::hitTest(Vec2 screen) const {
    if (auto* ui = engine_.find<UiSystem>())
        if (Graphic* g = ui->raycast(screen)) return &g->gameObject();
    if (auto* physics = engine_.find<Physics2D>())
        if (Camera* camera = Camera::main(engine_)) {
            Vec2 world = camera->screenToWorld({screen.x, screen.y, 0}).xy();
            // Of stacked sprites the one drawn on top takes the press (by sorting layer, then order).
            auto* renderer = engine_.find<Renderer>();
            auto drawnRank = [renderer](const GameObject& g) {
                auto* r = g.getComponent<WorldRenderer>();
                if (!r || !r->isActiveAndEnabled()) return std::pair{-1, 0};
                return std::pair{renderer ? renderer->sortingLayerRank(r->sortingLayerName()) : 0,
                                 r->sortingOrder()};
            };
            GameObject* best = nullptr;
            std::pair<int, int> bestRank;
            for (Collider2D* c : physics->overlapPointAll(world)) {
                if (!c->isActiveAndEnabled() || !handlesPointer(c->gameObject())) continue;
                auto rank = drawnRank(c->gameObject());
                if (!best || rank > bestRank) {
                    best = &c->gameObject();
                    bestRank = rank;
                }
            }
            if (best) return best;
        }
    InputSurface* best = nullptr;
    for (auto* s : engine_.findObjectsOfType<InputSurface>()) {
        if (!s->isActiveAndEnabled()) continue;
        if (!best || s->priority() > best->priority() ||
            (s->priority() == best->priority() && s->serial() > best->serial()))
            best = s;
    }
    return best ? &best->gameObject() : nullptr;
}

PointerEvent PointerRouter::event(long long id, const Pointer& p, Vec2 at, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = at;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.dragging = p.dragging;
    return e;
}

void PointerRouter::press(long long id, Pointer& p, Vec2 at) {
    p = Pointer{};
    p.position = p.pressPosition = at;
    p.down = true;
    p.eligibleForClick = true;
    GameObject* hit = hitTest(at);
    PointerEvent e = event(id, p, at, {});
    if (hit) e.hit = hit->ref();

    // A press elsewhere takes the keyboard focus away from a text field.
    if (GameObject* focus = input_.selected(); focus && findHandler<SelectHandler>(hit) != focus)
        input_.setSelected(nullptr);

    GameObject* down = findHandler<PointerDownHandler>(hit);
    GameObject* pressed = down ? down : findHandler<PointerClickHandler>(hit);
    GameObject* drag = findHandler<DragHandler>(hit);
    if (pressed) p.press = pressed->ref();
    if (drag) p.drag = drag->ref();
    send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void PointerRouter::move(long long id, Pointer& p, Vec2 to) {
    Vec2 delta = to - p.position;
    p.position = to;
    if (delta.x == 0 && delta.y == 0) return;
    GameObject* drag = p.drag.get();
    if (!drag) return;
    if (!p.dragging && (to - p.pressPosition).sqrLength() >= Input::kDragThreshold * Input::kDragThreshold) {
        p.dragging = true;
        p.eligibleForClick = false;
        PointerEvent e = event(id, p, to, delta);
        send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
        if (GameObject* pressed = p.press.get(); pressed && pressed != drag) {
            // The drag belongs to something else (a scroll view under a button): the press ends.
            send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });
            p.press.reset();
        }
    }
    if (!p.dragging) return;
    if (GameObject* d = p.drag.get()) {
        PointerEvent e = event(id, p, to, delta);
        send<DragHandler>(d, [&](DragHandler& h) { h.onDrag(e); });
    }
}

void PointerRouter::release(long long id, Pointer& p, Vec2 at) {
    Vec2 delta = at - p.position;
    p.position = at;
    PointerEvent e = event(id, p, at, delta);
    GameObject* hit = hitTest(at);
    if (hit) e.hit = hit->ref();
    GameObject* pressed = p.press.get();
    send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (pressed && p.eligibleForClick && findHandler<PointerClickHandler>(hit) == pressed)
        send<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    if (GameObject* d = p.drag.get(); d && p.dragging)
        send<EndDragHandler>(d, [&](EndDragHandler& h) { h.onEndDrag(e); });
    p = Pointer{};
}

void PointerRouter::route(const std::vector<Sample>& samples, Vec2 mousePosition, Vec2 wheel) {
    std::set<long long> seen;
    for (const Sample& s : samples) {
        seen.insert(s.id);
        Pointer& p = pointers_[s.id];
        if (s.pressed)
            press(s.id, p, s.position);
        else if (p.down)
            move(s.id, p, s.position);
        if (s.released && p.down) release(s.id, p, s.position);
    }
    // A pointer that vanished without a release (a lost finger) is released where it was.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (!seen.count(it->first) && it->second.down) release(it->first, it->second, it->second.position);
        if (!it->second.down)
            it = pointers_.erase(it);
        else
            ++it;
    }

    if (wheel.x != 0 || wheel.y != 0) {
        GameObject* hit = hitTest(mousePosition);
        PointerEvent e;
        e.position = mousePosition;
        e.scrollDelta = wheel;
        if (hit) e.hit = hit->ref();
        send<ScrollHandler>(findHandler<ScrollHandler>(hit), [&](ScrollHandler& h) { h.onScroll(e); });
    }
}

}  // namespace engine
