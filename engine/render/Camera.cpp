#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

void Camera::setOrthographicSize(float size) {
    if (!(size > 0) || !std::isfinite(size)) {
        engine().log().error("Camera '" + gameObject().name() + "': orthographic size " +
                             std::to_string(size) + " is not positive; it stays " +
                             std::to_string(orthographicSize_));
        return;
    }
    orthographicSize_ = std::max(size, kMinOrthographicSize);
}

void Camera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    fieldOfView_ = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

float Camera::viewSize() const {
    if (fieldOfView_ == kDefaultFieldOfView) return orthographicSize_;
    constexpr float kTanOfHalfDefault = 0.577350269f;  // tan(30 degrees)
    return orthographicSize_ * std::tan(fieldOfView_ * 0.5f * kDeg2Rad) / kTanOfHalfDefault;
}

ScreenRect Camera::pixelRect() const {
    const float w = static_cast<float>(kLogicalWidth), h = static_cast<float>(kLogicalHeight);
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

float Camera::aspect() const {
    ScreenRect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::pixelsPerUnit() const {
    return pixelRect().height / (2.0f * viewSize());
}

Vec3 Camera::screenToViewport(Vec3 screen) const {
    ScreenRect r = pixelRect();
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vec3 Camera::viewportToScreen(Vec3 viewport) const {
    ScreenRect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::viewportToWorld(Vec3 viewport) const {
    const Transform& t = transform();
    Quat q = t.rotation();
    const float halfH = viewSize(), halfW = halfH * aspect();
    return t.position() +
           q * Vec3{(viewport.x - 0.5f) * 2 * halfW, (viewport.y - 0.5f) * 2 * halfH, viewport.z};
}

Vec3 Camera::worldToViewport(Vec3 world) const {
    const Transform& t = transform();
    Vec3 local = t.rotation().inverse() * (world - t.position());
    const float halfH = viewSize(), halfW = halfH * aspect();
    return {local.x / (2 * halfW) + 0.5f, local.y / (2 * halfH) + 0.5f, local.z};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    return viewportToWorld(screenToViewport(screen));
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    return viewportToScreen(worldToViewport(world));
}

Camera* Camera::main(Engine& engine) {
    // Asked every frame by many: the first camera of the first tagged object is almost always
    // the one, found without making the lists the full search goes through.
    if (GameObject* first = engine.findWithTag(kMainCameraTag))
        if (Camera* c = first->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (GameObject* o : engine.findAllWithTag(kMainCameraTag))
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(Engine& engine) {
    std::vector<Camera*> out;
    for (Camera* c : engine.findObjectsOfType<Camera>())
        if (c->enabled() && !c->destroyRequested()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return out;
}

}  // namespace engine
