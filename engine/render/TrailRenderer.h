#pragma once
// TrailRenderer: a strip behind a moving object. While emitting, the object's world position is
// recorded after every frame's late updates whenever it moved at least minVertexDistance; points
// older than `time` seconds of game time fall off the tail. Width and colour run from the head
// (start) to the tail (end), multiplied by the material's colour; the material's texture, if
// any, is stretched along the trail. Main thread only.

#include <deque>
#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class TrailRenderer : public ComponentOf<TrailRenderer, WorldRenderer> {
  public:
    /// Whether new points are recorded. Switched off, the trail records nothing and its existing
    /// points still age away.
    bool emitting() const { return emitting_; }
    void setEmitting(bool on) { emitting_ = on; }
    /// Seconds a point lives.
    float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds > 0 ? seconds : 0; }
    float minVertexDistance() const { return minDistance_; }
    void setMinVertexDistance(float d) { minDistance_ = d > 0 ? d : 0; }
    /// Widths in world units at the head and the tail.
    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    void setWidth(float start, float end) { startWidth_ = start, endWidth_ = end; }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void setColors(Color start, Color end) { startColor_ = start, endColor_ = end; }
    const std::shared_ptr<Material>& material() const { return material_; }
    void setMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

    /// Removes every recorded point.
    void clear() { points_->clear(); }
    /// Points recorded and still alive.
    int positionCount() const { return static_cast<int>(points_->size()); }
    Vec3 getPosition(int index) const;

    void onEnable() override;
    void advance(float dt) override;
    bool advances() const override { return true; }
    void draw(RenderContext& context, const WorldView& view) override;

  private:
    struct Point {
        Vec3 position;
        double born = 0;
    };
    bool emitting_ = true;
    float time_ = 0.5f;
    float minDistance_ = 0.1f;
    float startWidth_ = 0.25f, endWidth_ = 0;
    Color startColor_ = Color::white(), endColor_ = Color::white();
    std::shared_ptr<Material> material_;
    Transient<std::deque<Point>> points_;
    Transient<double> clock_;
};

}  // namespace engine
