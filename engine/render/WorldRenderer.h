#pragma once
// WorldRenderer: the base of the components that draw in the world through the cameras (sprites,
// tile maps, lines, trails, particles). The renderer sorts them by sorting layer, then sorting
// order, then by distance from the camera (farther first), then by creation.

#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/render/RenderContext.h"

namespace engine {

class Camera;

/// A camera's mapping from world to logical screen pixels for one frame (y up).
class WorldView {
  public:
    explicit WorldView(const Camera& camera);
    /// A world point on the screen (logical pixels, y up).
    Vec2 toScreen(Vec3 world) const;
    /// Logical pixels per world unit.
    float pixelsPerUnit() const { return ppu_; }
    /// World x/y bounds seen by the camera (for culling).
    Vec2 worldMin() const { return min_; }
    Vec2 worldMax() const { return max_; }
    /// Whether a world-space box (with any rotation) may be seen.
    bool mayShow(Vec2 boxMin, Vec2 boxMax) const;
    const Camera& camera() const { return *camera_; }

  private:
    const Camera* camera_;
    Vec3 position_, right_, up_;
    Vec2 center_;  // screen point of the camera's position
    float ppu_ = 1;
    Vec2 min_, max_;
};

class WorldRenderer : public Component {
  public:
    WorldRenderer() = default;
    WorldRenderer(const WorldRenderer&) = default;

    const std::string& sortingLayerName() const { return layer_; }
    void setSortingLayerName(std::string name) { layer_ = std::move(name); }
    int sortingOrder() const { return order_; }
    void setSortingOrder(int order) { order_ = order; }

    /// Makes sure the rendering module exists and reports to it, so that it advances and draws this one.
    void awake() override;

    /// Draws through a camera's view.
    virtual void draw(RenderContext& context, const WorldView& view) = 0;
    /// True for renderers whose picture changes only with their data, placement and the camera
    /// (tile maps): a run of them at the bottom of a camera's drawing is kept as one picture.
    virtual bool drawsStill() const { return false; }
    /// Called once a frame after lateUpdate with the frame's game time (trails, particles), for the
    /// renderers whose advances() is true: a renderer that overrides advance says so there, so
    /// that the frame does not visit the many that have nothing to advance.
    virtual void advance(float /*dt*/) {}
    virtual bool advances() const { return false; }

  private:
    std::string layer_{"Default"};
    int order_ = 0;
};

}  // namespace engine
