#include "game/Zoom_Pan.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/DragFromAnywhere.h"

namespace tessaro {

void Zoom_Pan::awake() {
    if (auto* c = gameObject().getComponent<engine::Camera>()) cam = c->refAs<engine::Camera>();
}

void Zoom_Pan::update() {
    if (DragFromAnywhere::StrikerInMovement) return;
    auto* input = engine().find<engine::Input>();
    if (!input) return;
    // A desktop build reads the mouse; a device with a touch screen reads the fingers.
    if (input->touchSupported())
        handleTouch();
    else
        handleMouse();
}

void Zoom_Pan::handleTouch() {
    auto& input = *engine().find<engine::Input>();
    if (input.touchCount() == 2) {
        engine::Vec2 now[2] = {input.getTouch(0).position, input.getTouch(1).position};
        if (!wasZoomingLastFrame) {
            wasZoomingLastFrame = true;
        } else {
            float d = engine::Vec2::distance(now[0], now[1]);
            float before = engine::Vec2::distance(lastZoomPositions[0], lastZoomPositions[1]);
            ZoomCamera(d - before, ZoomSpeedTouch);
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
    else if (input.getMouseButton(0))
        PanCamera(input.mousePosition());
    ZoomCamera(input.getAxis(engine::Input::kScrollWheelAxis), ZoomSpeedMouse);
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
