#include "game/Zoom_Pan.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/DragFromAnywhere.h"

namespace tessaro {

void Zoom_Pan::awake() {
    if (auto* c = gameObject().getComponent<engine::Camera>()) cam = c->refAs<engine::Camera>();
}

bool Zoom_Pan::OnBoard(engine::Vec2 screen) const {
    auto* input = engine().find<engine::Input>();
    engine::GameObject* hit = input ? input->hitTest(screen) : nullptr;
    return !hit || !hit->getComponent<engine::Graphic>();
}

void Zoom_Pan::notePresses() {
    auto& input = *engine().find<engine::Input>();
    if (input.getMouseButtonDown(0)) mousePressOnBoard = OnBoard(input.mousePosition());
    std::map<long long, bool> now;
    for (const engine::Touch& t : input.touches()) {
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        auto it = fingerOnBoard.find(t.fingerId);
        now[t.fingerId] = it != fingerOnBoard.end() && t.phase != engine::TouchPhase::Began
                              ? it->second
                              : OnBoard(t.position);
    }
    fingerOnBoard = std::move(now);
}

bool Zoom_Pan::fingersOnBoard() const {
    auto& input = *engine().find<engine::Input>();
    for (const engine::Touch& t : input.touches()) {
        auto it = fingerOnBoard.find(t.fingerId);
        if (it == fingerOnBoard.end() || !it->second) return false;
    }
    return true;
}

void Zoom_Pan::update() {
    auto* input = engine().find<engine::Input>();
    if (!input) return;
    notePresses();
    // A second finger on the board takes the gesture from an armed shot.
    if (input->touchSupported() && input->touchCount() >= 2 && DragFromAnywhere::canMove && fingersOnBoard())
        if (auto* aim = engine().findObjectOfType<DragFromAnywhere>()) aim->CancelArmedShot();
    if (DragFromAnywhere::StrikerInMovement) {
        wasZoomingLastFrame = false;
        return;
    }
    // A desktop build reads the mouse; a device with a touch screen reads the fingers.
    if (input->touchSupported())
        handleTouch();
    else
        handleMouse();
}

void Zoom_Pan::handleTouch() {
    auto& input = *engine().find<engine::Input>();
    if (!fingersOnBoard()) {
        wasZoomingLastFrame = false;
        return;
    }
    if (input.touchCount() == 2) {
        engine::Vec2 now[2] = {input.getTouch(0).position, input.getTouch(1).position};
        if (!wasZoomingLastFrame) {
            wasZoomingLastFrame = true;
        } else {
            float d = engine::Vec2::distance(now[0], now[1]);
            float before = engine::Vec2::distance(lastZoomPositions[0], lastZoomPositions[1]);
            ZoomCamera(d - before, ZoomSpeedTouch);
            // The pair's midpoint pans the board as one finger would; a lone finger's pan keeps
            // its own last position.
            const engine::Vec2 onePan = lastPanPosition;
            lastPanPosition = (lastZoomPositions[0] + lastZoomPositions[1]) * 0.5f;
            PanCamera((now[0] + now[1]) * 0.5f);
            lastPanPosition = onePan;
        }
        lastZoomPositions[0] = now[0];
        lastZoomPositions[1] = now[1];
    } else if (input.touchCount() == 1) {
        wasZoomingLastFrame = false;
        engine::Touch touch = input.getTouch(0);
        if (touch.phase == engine::TouchPhase::Began) {
            lastPanPosition = touch.position;
            panFingerId = touch.fingerId;
        } else if (touch.fingerId == panFingerId && touch.phase == engine::TouchPhase::Moved) {
            PanCamera(touch.position);
        }
    } else {
        wasZoomingLastFrame = false;
    }
}

void Zoom_Pan::handleMouse() {
    auto& input = *engine().find<engine::Input>();
    if (input.getMouseButtonDown(0))
        lastPanPosition = input.mousePosition();
    else if (input.getMouseButton(0) && mousePressOnBoard)
        PanCamera(input.mousePosition());
    const float wheel = input.getAxis(engine::Input::kScrollWheelAxis);
    if (wheel != 0 && OnBoard(input.mousePosition())) ZoomCamera(wheel, ZoomSpeedMouse);
}

void Zoom_Pan::PanCamera(engine::Vec2 newPanPosition) {
    engine::Camera* c = cam.get();
    if (!c) return;
    engine::Vec2 drag = lastPanPosition - newPanPosition;
    engine::ScreenRect r = c->pixelRect();
    engine::Vec2 share{r.width != 0 ? drag.x / r.width : 0, r.height != 0 ? drag.y / r.height : 0};
    engine::Transform& t = transform();
    engine::Vec3 p = t.position() + engine::Vec3{share.x * PanSpeed, share.y * PanSpeed, 0};
    p.x = std::clamp(p.x, BoundsX[0], BoundsX[1]);
    t.setPosition(p);
    lastPanPosition = newPanPosition;
}

void Zoom_Pan::ZoomCamera(float offset, float speed) {
    engine::Camera* c = cam.get();
    if (!c || offset == 0) return;
    c->setFieldOfView(std::clamp(c->fieldOfView() - offset * speed, ZoomBounds[0], ZoomBounds[1]));
}

}  // namespace tessaro
