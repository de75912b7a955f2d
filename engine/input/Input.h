#pragma once
// Input: the mouse, touches, the wheel and typed text of the current frame, and the pointer events
// that go out to the objects under the pointer.
//
// Positions are logical screen pixels (1080x1920) with y up from the bottom, as the camera's screen
// space. In a window, SDL events are read at the start of every frame (the renderer's logical size
// already maps mouse coordinates; touches arrive as 0..1 of the logical screen). Headless runs read
// no SDL events: input comes only from injection (tapObject, injectDrag and the inject* calls),
// which goes through the same path as real events, one batch per frame.
//
// Pointer events are sent in the frame's before-update phase; see PointerEvents.h. Main thread only.

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"

namespace engine {

class PointerRouter;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long fingerId = 0;
    Vec2 position;
    /// Movement since the previous frame.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input : public Module {
  public:
    static constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";
    /// The axis value of one wheel notch.
    static constexpr float kWheelAxisPerNotch = 0.1f;
    /// Pixels a pressed pointer must travel before a drag begins.
    static constexpr float kDragThreshold = 10.0f;

    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    int order() const override { return -100; }
    void beginFrame() override;
    void beforeUpdate() override;
    /// Every frame while injected input waits to be applied.
    double secondsUntilWork() const override { return isPointerQueueEmpty() ? kNoWork : 0; }
    /// With SDL's events running: sleeps until an event arrives (left queued for the next frame)
    /// or the time is up.
    bool waitForEvents(double seconds) override;

    // State of the current frame -----------------------------------------------------------------
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// The i-th touch; a default touch (with a log line) when out of range.
    Touch getTouch(int index) const;
    /// True when the device has a touch screen (or a test said so).
    bool touchSupported() const;
    void setTouchSupported(bool on) { touchOverride_ = on ? 1 : 0; }

    /// Buttons: 0 left, 1 right, 2 middle.
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mouse_; }
    /// Wheel notches turned this frame (y positive away from the user).
    Vec2 mouseScrollDelta() const { return wheel_; }
    /// "Mouse ScrollWheel": 0.1 per notch this frame. Unknown axes read 0 (logged once).
    float getAxis(std::string_view name);
    /// Text typed this frame (UTF-8).
    const std::string& inputString() const { return text_; }
    /// Keys pressed this frame (SDL key codes).
    bool getKeyDown(SDL_Keycode key) const;

    // Keyboard focus ------------------------------------------------------------------------------
    /// The object that takes typed text (a text field), or null.
    GameObject* selected() const { return selected_.get(); }
    /// Moves the focus; the old object hears onDeselect, the new one onSelect.
    void setSelected(GameObject* object);

    // Injection (automation driver and tests) ---------------------------------------------------
    /// Queues a press at the centre of the object on screen (a UI element's rectangle, or a sprite
    /// with a 2D collider seen through the main camera) and its release a frame later. False, with
    /// the reason in `error`, when the object is gone, inactive, hidden (on a "Hidden" canvas, its
    /// picture switched off), off screen, or covered by another target at that point.
    bool tapObject(GameObject& object, std::string& error);
    /// The same for an object found by name or path (an active one).
    bool tapObject(std::string_view nameOrPath, std::string& error);
    /// How far before the start of an injected drag its press goes down (past the drag threshold).
    static constexpr float kDragLead = kDragThreshold + 1.0f;

    /// Queues a drag that starts exactly at `from`: a press kDragLead pixels before `from` along the
    /// drag's direction, a move to `from` on the next frame (where the drag begins), moves to `to`
    /// over `frames` more frames (at least 1) and a release at `to`. A drag shorter than the drag
    /// threshold is a press at `from` that wobbles to `to` (a click, not a drag).
    void injectDrag(Vec2 from, Vec2 to, int frames);
    /// The same without the release: the pointer stays down at `to` (see injectRelease).
    void injectDragAndHold(Vec2 from, Vec2 to, int frames);
    /// Queues the release of a held left button where the pointer is.
    void injectRelease();
    /// Queues a press and, a frame later, a release at a screen point.
    void injectTap(Vec2 at);
    /// Queues wheel notches with the mouse at a screen point.
    void injectScroll(Vec2 at, float notches);
    /// The same with a sideways part (x positive to the right, y positive away from the user).
    void injectScroll(Vec2 at, Vec2 notches);
    /// Queues typed text and key presses for the focused object.
    void injectText(std::string utf8);
    void injectKey(SDL_Keycode key);
    /// Queues one frame of fingers: each goes down (Began), moves (Moved) or lifts (Ended/Canceled);
    /// Stationary entries change nothing.
    void injectTouches(const std::vector<Touch>& fingers);
    /// True once every injected batch has been applied (releases held back included).
    bool isPointerQueueEmpty() const { return queue_.empty() && deferred_.empty(); }

    /// What a press at this screen point would hit (null when nothing takes it).
    GameObject* hitTest(Vec2 screen) const;

    /// Sees every SDL event read in a window (window events for the renderer, for instance).
    int addEventListener(std::function<void(const SDL_Event&)> listener);
    void removeEventListener(int id);

    /// Ordering numbers for input surfaces as they are enabled.
    unsigned long long nextSurfaceSerial() { return ++surfaceSerial_; }

  private:
    struct Raw {
        enum class Kind {
            MouseMove,
            MouseDown,
            MouseUp,
            Wheel,
            FingerDown,
            FingerMove,
            FingerUp,
            Text,
            Key
        } kind;
        Vec2 position;
        int button = 0;
        long long finger = 0;
        float wheel = 0;
        float wheelX = 0;
        std::string text;
        SDL_Keycode key = 0;
        bool fromTouch = false;  // a mouse event that SDL made from a touch
        bool atPointer = false;  // a release at wherever the pointer is when it is applied
    };
    using Batch = std::vector<Raw>;

    void startFrame();
    void readSdlEvents(Batch& deferred);
    void apply(const Raw& e, Batch& deferred);
    bool findTapPoint(GameObject& object, Vec2& point, std::string& error) const;

    Engine& engine_;
    std::unique_ptr<PointerRouter> router_;
    std::deque<Batch> queue_;
    Batch deferred_;  // releases held back a frame so that a press is seen for at least one frame

    std::vector<Touch> touches_;
    Vec2 mouse_;
    bool mouseHeld_[3] = {false, false, false};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    Vec2 wheel_;
    std::string text_;
    std::vector<SDL_Keycode> keys_;
    struct MousePointer {
        Vec2 position;
        bool held = false, pressed = false, released = false;
    } pointer_;  // the left button as a pointer (mouse events that SDL made from touches left out)
    int touchOverride_ = -1;
    std::set<std::string, std::less<>> warnedAxes_;
    Ref<GameObject> selected_;
    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
    int nextListener_ = 1;
    unsigned long long surfaceSerial_ = 0;
};

}  // namespace engine
