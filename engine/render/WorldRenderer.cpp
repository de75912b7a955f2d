#include "engine/render/WorldRenderer.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

WorldView::WorldView(const Camera& camera) : camera_(&camera) {
    const Transform& t = camera.transform();
    Quat q = t.rotation();
    position_ = t.position();
    right_ = q * Vec3{1, 0, 0};
    up_ = q * Vec3{0, 1, 0};
    ScreenRect r = camera.pixelRect();
    center_ = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    ppu_ = camera.pixelsPerUnit();
    float halfW = r.width * 0.5f / ppu_, halfH = r.height * 0.5f / ppu_;
    // A rotated camera sees within the circle around its centre.
    bool turned = std::fabs(right_.x - 1) > 1e-4f || std::fabs(up_.y - 1) > 1e-4f;
    if (turned) halfW = halfH = std::sqrt(halfW * halfW + halfH * halfH);
    min_ = {position_.x - halfW, position_.y - halfH};
    max_ = {position_.x + halfW, position_.y + halfH};
}

Vec2 WorldView::toScreen(Vec3 world) const {
    Vec3 d = world - position_;
    return {center_.x + Vec3::dot(d, right_) * ppu_, center_.y + Vec3::dot(d, up_) * ppu_};
}

void WorldRenderer::awake() {
    engine().require<Renderer>().addWorldRenderer(*this);
}

bool WorldView::mayShow(Vec2 boxMin, Vec2 boxMax) const {
    return boxMax.x >= min_.x && boxMin.x <= max_.x && boxMax.y >= min_.y && boxMin.y <= max_.y;
}

}  // namespace engine
