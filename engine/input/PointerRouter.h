#pragma once
// PointerRouter: turns the pointers of a frame (the left mouse button, each finger) into pointer
// events for the objects under them. Owned by the Input module. Main thread only.
//
// Target under a point: the topmost UI raycast target across canvases in drawing order (it takes
// the press even without handlers, as a pop-up's background must); else, of the objects with a 2D
// collider under the point whose object or parents handle pointer events, the one whose sprite is
// drawn on top (sorting layer, then sorting order; the first found among equals); else the full-screen
// input surface with the highest priority. The events then go to the first object from the target
// up through its parents that handles them.
//
// Per pointer: a press sends pointer-down; moving past the drag threshold sends begin-drag (and a
// pointer-up to the pressed object when the drag goes elsewhere, as a scroll view under a button);
// every later move sends drag; the release sends pointer-up to the pressed object, end-drag to the
// dragged one, and a click when the pointer is still over the pressed object and no drag began.

#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"

namespace engine {

class Input;

class PointerRouter {
  public:
    /// One pointer's state in the current frame.
    struct Sample {
        long long id = -1;
        Vec2 position;
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame
    };

    PointerRouter(Engine& engine, Input& input);

    /// Sends the frame's pointer and wheel events. Pointers missing from the list are released.
    void route(const std::vector<Sample>& samples, Vec2 mousePosition, Vec2 wheel);

    /// What a press at this screen point would hit (null when nothing takes it).
    GameObject* hitTest(Vec2 screen) const;
    /// True when the object or one of its parents handles any pointer event.
    static bool handlesPointer(const GameObject& object);
    /// The first object from `start` up through its parents with an enabled handler of type T.
    template <class T>
    static GameObject* findHandler(GameObject* start);

  private:
    struct Pointer {
        Vec2 position, pressPosition;
        Ref<GameObject> press;  // the object that received the press (or takes the click)
        Ref<GameObject> drag;   // the object that would receive drags
        bool dragging = false;
        bool eligibleForClick = false;
        bool down = false;
    };

    void press(long long id, Pointer& p, Vec2 at);
    void release(long long id, Pointer& p, Vec2 at);
    void move(long long id, Pointer& p, Vec2 to);
    PointerEvent event(long long id, const Pointer& p, Vec2 at, Vec2 delta) const;

    Engine& engine_;
    Input& input_;
    std::map<long long, Pointer> pointers_;
};

template <class T>
GameObject* PointerRouter::findHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->parent()) {
        if (!g->activeInHierarchy()) continue;
        for (auto& c : g->components())
            if (c->isActiveAndEnabled() && dynamic_cast<T*>(c.get())) return g;
    }
    return nullptr;
}

}  // namespace engine
