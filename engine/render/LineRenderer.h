#pragma once
// LineRenderer: a strip through a list of points, in world space or in the object's own space,
// with a width and colour that run from the start to the end, painted with an optional material.
// Main thread only.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class LineRenderer : public ComponentOf<LineRenderer, WorldRenderer> {
  public:
    const std::vector<Vec3>& positions() const { return points_; }
    void setPositions(std::vector<Vec3> points) { points_ = std::move(points); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    /// Resizes the point list (new points at the origin).
    void setPositionCount(int n) { points_.resize(static_cast<size_t>(std::max(n, 0))); }
    /// Sets one point; an index outside the list is logged and ignored.
    void setPosition(int index, Vec3 p);
    Vec3 getPosition(int index) const;

    /// Points are world positions (true) or in the object's own space (false).
    bool useWorldSpace() const { return worldSpace_; }
    void setUseWorldSpace(bool on) { worldSpace_ = on; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }

    /// Widths in world units at the first and the last point.
    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    void setWidth(float start, float end) { startWidth_ = start, endWidth_ = end; }
    void setWidth(float both) { setWidth(both, both); }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void setColors(Color start, Color end) { startColor_ = start, endColor_ = end; }
    void setColor(Color both) { setColors(both, both); }
    const std::shared_ptr<Material>& material() const { return material_; }
    void setMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

    void draw(RenderContext& context, const WorldView& view) override;

  private:
    std::vector<Vec3> points_;
    bool worldSpace_ = true;
    bool loop_ = false;
    float startWidth_ = 0.1f, endWidth_ = 0.1f;
    Color startColor_ = Color::white(), endColor_ = Color::white();
    std::shared_ptr<Material> material_;
};

}  // namespace engine
