#include "engine/render/TrailRenderer.h"

#include <vector>

#include "engine/render/Strip.h"

namespace engine {

Vec3 TrailRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return (*points_)[static_cast<size_t>(index)].position;
}

void TrailRenderer::onEnable() {
    // A trail that comes back does not join its old tail to its new place.
    points_->clear();
}

void TrailRenderer::advance(float dt) {
    *clock_ += dt;
    const double now = *clock_;
    while (!points_->empty() && now - points_->front().born > static_cast<double>(time_))
        points_->pop_front();
    if (!emitting_) return;
    const Vec3 here = transform().position();
    if (points_->empty() || Vec3::distance(points_->back().position, here) >= minDistance_)
        points_->push_back({here, now});
}

void TrailRenderer::draw(RenderContext& context, const WorldView& view) {
    std::vector<Point> pts(points_->begin(), points_->end());
    // While emitting, the head follows the object between recorded points.
    if (emitting_) {
        const Vec3 here = transform().position();
        if (pts.empty() || !(pts.back().position == here)) pts.push_back({here, *clock_});
    }
    if (pts.size() < 2 || time_ <= 0) return;
    const Color tint = material_ ? material_->color : Color::white();
    const double now = *clock_;
    std::vector<StripPoint> strip;
    strip.reserve(pts.size());
    // Head first: t = 0 at the newest point, 1 at a point about to fall off.
    for (size_t k = pts.size(); k-- > 0;) {
        const Point& p = pts[k];
        float t = clamp01(static_cast<float>((now - p.born) / static_cast<double>(time_)));
        strip.push_back({view.toScreen(p.position), lerp(startWidth_, endWidth_, t) * view.pixelsPerUnit(),
                         Color::lerp(startColor_, endColor_, t) * tint, t});
    }
    std::vector<ScreenVertex> vertices;
    std::vector<int> indices;
    buildStrip(strip, false, vertices, indices);
    context.drawTriangles(material_ ? material_->texture.get() : nullptr, vertices, indices);
}

}  // namespace engine
