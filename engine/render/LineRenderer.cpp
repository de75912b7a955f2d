#include "engine/render/LineRenderer.h"

#include <string>

#include "engine/render/Strip.h"

namespace engine {

void LineRenderer::setPosition(int index, Vec3 p) {
    if (index < 0 || index >= positionCount()) {
        engine().log().error("LineRenderer '" + gameObject().name() + "': no point " + std::to_string(index) +
                             " among " + std::to_string(positionCount()));
        return;
    }
    points_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points_[static_cast<size_t>(index)];
}

void LineRenderer::draw(RenderContext& context, const WorldView& view) {
    if (points_.size() < 2) return;
    const Mat4 m = transform().localToWorld();
    const float scale = worldSpace_ ? 1.0f : transform().lossyScale().x;
    const Color tint = material_ ? material_->color : Color::white();
    std::vector<StripPoint> strip;
    strip.reserve(points_.size());
    // Width and colour run along the line's length.
    float total = 0;
    for (size_t i = 1; i < points_.size(); ++i) total += Vec3::distance(points_[i - 1], points_[i]);
    float along = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) along += Vec3::distance(points_[i - 1], points_[i]);
        float t = total > 0 ? along / total : 0;
        Vec3 w = worldSpace_ ? points_[i] : m.transformPoint(points_[i]);
        strip.push_back({view.toScreen(w), lerp(startWidth_, endWidth_, t) * scale * view.pixelsPerUnit(),
                         Color::lerp(startColor_, endColor_, t) * tint, t});
    }
    std::vector<ScreenVertex> vertices;
    std::vector<int> indices;
    buildStrip(strip, loop_, vertices, indices);
    context.drawTriangles(material_ ? material_->texture.get() : nullptr, vertices, indices);
}

}  // namespace engine
