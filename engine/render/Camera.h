#pragma once
// Camera: an orthographic view of the world looking along +z from its object's position, drawn
// onto the logical screen of 1080x1920 pixels.
//
// With orthographic size s the camera shows 2*s world units vertically over the screen's 1920
// pixels, and 2*s*aspect horizontally (aspect = 1080/1920 for a full-screen camera).
//
// Coordinate spaces of the conversions:
//   screen   - logical pixels, x to the right, y UP from the bottom-left corner of the screen,
//              z = world units in front of the camera (the same as the world z offset).
//   viewport - 0..1 across the camera's viewport rectangle, y up; z as for screen.
//   world    - the scene's units.
// The field of view zooms the orthographic view: the visible half-height is the orthographic size
// times tan(fov / 2) / tan(30 degrees), so the default 60 degrees shows exactly the orthographic size
// and a narrower field of view zooms in, as a player expects of a pinch or the wheel. Main thread only.

#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/RenderContext.h"

namespace engine {

/// A camera's viewport as fractions of the screen: x, y of the bottom-left corner, width, height.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const ViewportRect&) const = default;
};

class Camera : public ComponentOf<Camera> {
  public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";
    static constexpr float kMinFieldOfView = 1.0f;
    static constexpr float kMaxFieldOfView = 179.0f;
    static constexpr float kMinOrthographicSize = 1e-4f;

    float orthographicSize() const { return orthographicSize_; }
    /// Half the visible height in world units; values at or below zero are logged and refused.
    void setOrthographicSize(float size);
    float fieldOfView() const { return fieldOfView_; }
    /// Vertical field of view in degrees, clamped to 1..179; it scales the view (see viewSize).
    void setFieldOfView(float degrees);
    static constexpr float kDefaultFieldOfView = 60.0f;
    /// Half the visible height in world units: the orthographic size scaled by the field of view
    /// (equal to it at the default 60 degrees).
    float viewSize() const;
    bool orthographic() const { return true; }

    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }
    /// Whether the camera clears its viewport with the background colour before drawing.
    bool clearsBackground() const { return clears_; }
    void setClearsBackground(bool on) { clears_ = on; }
    /// Cameras draw in rising depth.
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    /// Object layers this camera draws (bit n for layer n).
    unsigned cullingMask() const { return cullingMask_; }
    void setCullingMask(unsigned mask) { cullingMask_ = mask; }
    ViewportRect rect() const { return rect_; }
    void setRect(ViewportRect r) { rect_ = r; }

    /// The viewport in logical screen pixels (y up).
    ScreenRect pixelRect() const;
    /// Width over height of the viewport in pixels.
    float aspect() const;
    /// Logical pixels per world unit.
    float pixelsPerUnit() const;

    Vec3 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 screenToViewport(Vec3 screen) const;
    Vec3 viewportToScreen(Vec3 viewport) const;
    Vec3 viewportToWorld(Vec3 viewport) const;
    Vec3 worldToViewport(Vec3 world) const;

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main(Engine& engine);
    /// Every enabled camera on an active object, in drawing order (depth, then creation).
    static std::vector<Camera*> allCameras(Engine& engine);

  private:
    float orthographicSize_ = 5;
    float fieldOfView_ = kDefaultFieldOfView;
    Color background_ = Color::bytes(49, 77, 121);
    bool clears_ = true;
    float depth_ = -1;
    unsigned cullingMask_ = ~0u;
    ViewportRect rect_;
};

}  // namespace engine
