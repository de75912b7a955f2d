#pragma once
// Zoom_Pan: lets the player pan the camera with one finger (or the left mouse button) and zoom with
// two fingers (or the mouse wheel) while no shot is being taken. Two fingers win over aiming: a
// second finger cancels a shot that is armed but not yet released, then the pair pinches (zoom)
// and pans (their midpoint). Only presses that land on the board count: a press, finger or wheel
// over a UI element (a button, a dialog, a full-screen ad, the web view) is never the camera's.
// The zoom changes the camera's field of view only, which scales the orthographic view; the
// orthographic size the level set is left alone. Main thread only.

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace tessaro {

class Zoom_Pan : public engine::ComponentOf<Zoom_Pan> {
  public:
    /// World units moved per full screen width (or height) of drag.
    static constexpr float PanSpeed = 20;
    /// Degrees of field of view per pixel of change in the two fingers' distance.
    static constexpr float ZoomSpeedTouch = 0.1f;
    /// Degrees of field of view per unit of the mouse wheel's axis.
    static constexpr float ZoomSpeedMouse = 0.5f;
    static constexpr float BoundsX[2] = {-5, 5};
    static constexpr float ZoomBounds[2] = {10, 85};

    engine::Ref<engine::Camera> cam;
    engine::Vec2 lastPanPosition;
    long long panFingerId = 0;
    bool wasZoomingLastFrame = false;
    engine::Vec2 lastZoomPositions[2];
    /// The left button's press landed on the board.
    bool mousePressOnBoard = false;
    /// For each finger down, whether it landed on the board.
    std::map<long long, bool> fingerOnBoard;

    void awake() override;
    void update() override;
    /// Moves the camera by the drag from lastPanPosition, as a share of the screen times PanSpeed
    /// (the board follows the finger), keeping its world x within BoundsX.
    void PanCamera(engine::Vec2 newPanPosition);
    /// Narrows the field of view by offset x speed (widens for a negative offset), within
    /// ZoomBounds; an offset of exactly 0 changes nothing.
    void ZoomCamera(float offset, float speed);

    void visitRefs(engine::RefVisitor& v) override { v(cam); }

    /// True when a press at this screen point would not land on a UI element.
    bool OnBoard(engine::Vec2 screen) const;

  private:
    void notePresses();
    bool fingersOnBoard() const;
    void handleTouch();
    void handleMouse();
};

}  // namespace tessaro
