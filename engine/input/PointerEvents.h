#pragma once
// Pointer events and the handler interfaces a component implements to receive them.
//
//   class Knob : public engine::ComponentOf<Knob>, public engine::PointerClickHandler {
//       void onPointerClick(const engine::PointerEvent& e) override { ... }
//   };
//
// The Input module finds the target under the pointer (the topmost UI raycast target, else an
// object with a 2D collider, else a full-screen input surface) and then the first object from the
// target up through its parents that has a handler of the needed kind; every enabled handler
// component of that object receives the event. Main thread only, during the frame's before-update
// phase.

#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

struct PointerEvent {
    /// -1 for the left mouse button, else the finger id of a touch.
    long long pointerId = -1;
    /// Screen position in logical pixels, y up from the bottom.
    Vec2 position;
    /// Movement since the previous frame.
    Vec2 delta;
    /// Where the press began.
    Vec2 pressPosition;
    /// True between the drag start and the release.
    bool dragging = false;
    /// The object hit under the pointer when the event went out (before the handler search).
    Ref<GameObject> hit;
    /// Wheel movement for scroll events, in notches (positive: away from the user).
    Vec2 scrollDelta;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    /// Sent to the object that received the press, wherever the pointer is now.
    virtual void onPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    /// Press and release on the same object, without a drag in between.
    virtual void onPointerClick(const PointerEvent& e) = 0;
};

class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    /// The pointer moved past the drag threshold since the press.
    virtual void onBeginDrag(const PointerEvent& e) = 0;
};

class DragHandler {
  public:
    virtual ~DragHandler() = default;
    /// Every frame in which a dragging pointer moved (also in the frame the drag began).
    virtual void onDrag(const PointerEvent& e) = 0;
};

class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(const PointerEvent& e) = 0;
};

class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    /// The mouse wheel turned while the pointer was over the object.
    virtual void onScroll(const PointerEvent& e) = 0;
};

/// The object that took the keyboard focus (a text field) hears these.
class SelectHandler {
  public:
    virtual ~SelectHandler() = default;
    virtual void onSelect() = 0;
    virtual void onDeselect() = 0;
};

/// The focused object hears the text typed and the keys pressed while it has the focus.
class TextInputHandler {
  public:
    virtual ~TextInputHandler() = default;
    /// UTF-8 text typed this frame.
    virtual void onTextInput(std::string_view utf8) = 0;
    /// An SDL key code (backspace, return ...).
    virtual void onKeyDown(int key) = 0;
};

}  // namespace engine
