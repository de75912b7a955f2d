#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/InputSurface.h"
#include "engine/input/PointerRouter.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
std::string where(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

std::string quoted(const GameObject& g) {
    return "'" + g.path() + "'";
}

bool onScreen(Vec2 p) {
    return p.x >= 0 && p.x <= kCanvasWidth && p.y >= 0 && p.y <= kCanvasHeight;
}

/// An enabled raycast target on the object or below it.
bool hasRaycastTarget(const GameObject& g) {
    if (!g.activeInHierarchy()) return false;
    for (auto* graphic : g.getComponents<Graphic>())
        if (graphic->isActiveAndEnabled() && graphic->raycastTarget()) return true;
    for (auto* ch : g.children())
        if (hasRaycastTarget(*ch)) return true;
    return false;
}

/// A pointer handler on this object itself.
bool ownsHandler(const GameObject& g) {
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        Component* p = c.get();
        if (dynamic_cast<PointerDownHandler*>(p) || dynamic_cast<PointerUpHandler*>(p) ||
            dynamic_cast<PointerClickHandler*>(p) || dynamic_cast<BeginDragHandler*>(p) ||
            dynamic_cast<DragHandler*>(p) || dynamic_cast<EndDragHandler*>(p))
            return true;
    }
    return false;
}
}  // namespace

Input::Input(Engine& engine) : engine_(engine), router_(std::make_unique<PointerRouter>(engine, *this)) {}

Input::~Input() = default;

// Frame ---------------------------------------------------------------------------------------------

void Input::startFrame() {
    for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
    pointer_.pressed = pointer_.released = false;
    wheel_ = {};
    text_.clear();
    keys_.clear();
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void Input::beginFrame() {
    startFrame();
    Batch carried = std::move(deferred_);
    deferred_.clear();
    Batch next;
    for (auto& e : carried) apply(e, next);
    if (!engine_.headless()) readSdlEvents(next);
    if (!queue_.empty()) {
        Batch b = std::move(queue_.front());
        queue_.pop_front();
        for (auto& e : b) apply(e, next);
    }
    deferred_ = std::move(next);
}

void Input::apply(const Raw& e, Batch& deferred) {
    auto touch = [&](long long id) -> Touch* {
        for (auto& t : touches_)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    switch (e.kind) {
        case Raw::Kind::MouseMove:
            mouse_ = e.position;
            if (!e.fromTouch) pointer_.position = e.position;
            break;
        case Raw::Kind::MouseDown:
            mouse_ = e.position;
            if (e.button < 0 || e.button > 2) break;
            if (!mouseHeld_[e.button]) mouseDown_[e.button] = true;
            mouseHeld_[e.button] = true;
            if (e.button == 0 && !e.fromTouch) {
                pointer_.position = e.position;
                if (!pointer_.held) pointer_.pressed = true;
                pointer_.held = true;
            }
            break;
        case Raw::Kind::MouseUp:
            if (e.button < 0 || e.button > 2) break;
            if (e.atPointer) {
                Raw here = e;
                here.atPointer = false;
                here.position = pointer_.position;
                apply(here, deferred);
                break;
            }
            if (mouseDown_[e.button] || (e.button == 0 && !e.fromTouch && pointer_.pressed)) {
                deferred.push_back(e);  // seen held for one frame first
                break;
            }
            mouse_ = e.position;
            if (mouseHeld_[e.button]) mouseUp_[e.button] = true;
            mouseHeld_[e.button] = false;
            if (e.button == 0 && !e.fromTouch && pointer_.held) {
                pointer_.position = e.position;
                pointer_.released = true;
                pointer_.held = false;
            }
            break;
        case Raw::Kind::Wheel:
            wheel_.y += e.wheel;
            wheel_.x += e.wheelX;
            break;
        case Raw::Kind::FingerDown:
            if (Touch* t = touch(e.finger); t && t->phase != TouchPhase::Ended) {
                t->position = e.position;
            } else {
                if (t) {
                    deferred.push_back(e);  // the same finger lifted this frame: down again next frame
                    break;
                }
                touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
            }
            break;
        case Raw::Kind::FingerMove:
            if (Touch* t = touch(e.finger)) {
                if (t->phase == TouchPhase::Ended) break;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else {
                touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
            }
            break;
        case Raw::Kind::FingerUp:
            if (Touch* t = touch(e.finger)) {
                if (t->phase == TouchPhase::Began) {
                    deferred.push_back(e);
                    break;
                }
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Ended;
            }
            break;
        case Raw::Kind::Text:
            text_ += e.text;
            break;
        case Raw::Kind::Key:
            keys_.push_back(e.key);
            break;
    }
}

bool Input::waitForEvents(double seconds) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::ceil(seconds * 1000))));
    return true;
}

void Input::readSdlEvents(Batch& deferred) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    auto mouseButton = [](Uint8 b) {
        return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
    };
    auto mousePos = [](int x, int y) {
        return Vec2{static_cast<float>(x), kCanvasHeight - static_cast<float>(y)};
    };
    auto fingerPos = [](float x, float y) { return Vec2{x * kCanvasWidth, (1.0f - y) * kCanvasHeight}; };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        auto listeners = listeners_;
        for (auto& [id, l] : listeners) l(ev);
        Raw r{};
        switch (ev.type) {
            case SDL_QUIT:
                engine_.requestQuit();
                continue;
            case SDL_MOUSEMOTION:
                r.kind = Raw::Kind::MouseMove;
                r.position = mousePos(ev.motion.x, ev.motion.y);
                r.fromTouch = ev.motion.which == SDL_TOUCH_MOUSEID;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                r.kind = ev.type == SDL_MOUSEBUTTONDOWN ? Raw::Kind::MouseDown : Raw::Kind::MouseUp;
                r.position = mousePos(ev.button.x, ev.button.y);
                r.button = mouseButton(ev.button.button);
                r.fromTouch = ev.button.which == SDL_TOUCH_MOUSEID;
                break;
            case SDL_MOUSEWHEEL:
                r.kind = Raw::Kind::Wheel;
                r.wheel = ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                r.wheelX = ev.wheel.preciseX * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                r.kind = ev.type == SDL_FINGERDOWN     ? Raw::Kind::FingerDown
                         : ev.type == SDL_FINGERMOTION ? Raw::Kind::FingerMove
                                                       : Raw::Kind::FingerUp;
                r.position = fingerPos(ev.tfinger.x, ev.tfinger.y);
                r.finger = static_cast<long long>(ev.tfinger.fingerId);
                break;
            case SDL_TEXTINPUT:
                r.kind = Raw::Kind::Text;
                r.text = ev.text.text;
                break;
            case SDL_KEYDOWN:
                r.kind = Raw::Kind::Key;
                r.key = ev.key.keysym.sym;
                break;
            default:
                continue;
        }
        apply(r, deferred);
    }
}

void Input::beforeUpdate() {
    std::vector<PointerRouter::Sample> samples;
    if (pointer_.pressed || pointer_.released || pointer_.held)
        samples.push_back({-1, pointer_.position, pointer_.pressed, pointer_.released});
    for (auto& t : touches_)
        samples.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began,
                           t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled});
    router_->route(samples, mouse_, wheel_);

    if (GameObject* focus = selected_.get(); focus && (!text_.empty() || !keys_.empty())) {
        auto comps = focus->components();
        for (auto& c : comps) {
            auto* h = dynamic_cast<TextInputHandler*>(c.get());
            if (!h || !c->isActiveAndEnabled()) continue;
            if (!text_.empty()) h->onTextInput(text_);
            for (SDL_Keycode k : keys_) h->onKeyDown(k);
        }
    }
}

// State -------------------------------------------------------------------------------------------

Touch Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        engine_.log().error("Index out of bounds: touch " + std::to_string(index) + " of " +
                            std::to_string(touchCount()));
        return {};
    }
    return touches_[static_cast<size_t>(index)];
}

bool Input::touchSupported() const {
    if (touchOverride_ >= 0) return touchOverride_ == 1;
    return !engine_.headless() && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0;
}

bool Input::getMouseButton(int button) const {
    return button >= 0 && button < 3 && mouseHeld_[button];
}
bool Input::getMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && mouseDown_[button];
}
bool Input::getMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && mouseUp_[button];
}

float Input::getAxis(std::string_view name) {
    if (name == kScrollWheelAxis) return wheel_.y * kWheelAxisPerNotch;
    if (warnedAxes_.insert(std::string(name)).second)
        engine_.log().error("Input axis '" + std::string(name) + "' is not set up");
    return 0;
}

bool Input::getKeyDown(SDL_Keycode key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

void Input::setSelected(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object) return;
    selected_ = object ? object->ref() : Ref<GameObject>();
    auto tell = [](GameObject* g, bool select) {
        if (!g) return;
        auto comps = g->components();
        for (auto& c : comps)
            if (auto* h = dynamic_cast<SelectHandler*>(c.get()); h && !c->destroyed()) {
                if (select)
                    h->onSelect();
                else
                    h->onDeselect();
            }
    };
    tell(old, false);
    tell(object, true);
}

// Injection ---------------------------------------------------------------------------------------

namespace {
template <class Raw>
Raw at(typename Raw::Kind kind, Vec2 p, int button = 0) {
    Raw r{};
    r.kind = kind;
    r.position = p;
    r.button = button;
    return r;
}
}  // namespace

void Input::injectTap(Vec2 p) {
    queue_.push_back({at<Raw>(Raw::Kind::MouseMove, p), at<Raw>(Raw::Kind::MouseDown, p)});
    queue_.push_back({at<Raw>(Raw::Kind::MouseUp, p)});
}

void Input::injectDrag(Vec2 from, Vec2 to, int frames) {
    injectDragAndHold(from, to, frames);
    queue_.push_back({at<Raw>(Raw::Kind::MouseUp, to)});
}

void Input::injectRelease() {
    Raw up = at<Raw>(Raw::Kind::MouseUp, {});
    up.atPointer = true;  // where the pointer is when the release is applied
    queue_.push_back({up});
}

void Input::injectDragAndHold(Vec2 from, Vec2 to, int frames) {
    frames = std::max(1, frames);
    Vec2 way = to - from;
    float length = way.length();
    if (length >= kDragThreshold) {
        // The press goes down a little before `from`, so that the drag starts exactly at `from`.
        Vec2 press = from - way * (kDragLead / length);
        queue_.push_back({at<Raw>(Raw::Kind::MouseMove, press), at<Raw>(Raw::Kind::MouseDown, press)});
        queue_.push_back({at<Raw>(Raw::Kind::MouseMove, from)});
    } else {
        queue_.push_back({at<Raw>(Raw::Kind::MouseMove, from), at<Raw>(Raw::Kind::MouseDown, from)});
    }
    for (int k = 1; k <= frames; ++k) {
        Vec2 p = k == frames ? to : lerp(from, to, static_cast<float>(k) / static_cast<float>(frames));
        queue_.push_back({at<Raw>(Raw::Kind::MouseMove, p)});
    }
}

void Input::injectScroll(Vec2 p, float notches) {
    injectScroll(p, Vec2{0, notches});
}

void Input::injectScroll(Vec2 p, Vec2 notches) {
    Raw w = at<Raw>(Raw::Kind::Wheel, p);
    w.wheel = notches.y;
    w.wheelX = notches.x;
    queue_.push_back({at<Raw>(Raw::Kind::MouseMove, p), w});
}

void Input::injectText(std::string utf8) {
    Raw r{};
    r.kind = Raw::Kind::Text;
    r.text = std::move(utf8);
    queue_.push_back({std::move(r)});
}

void Input::injectKey(SDL_Keycode key) {
    Raw r{};
    r.kind = Raw::Kind::Key;
    r.key = key;
    queue_.push_back({r});
}

void Input::injectTouches(const std::vector<Touch>& fingers) {
    Batch b;
    for (auto& f : fingers) {
        if (f.phase == TouchPhase::Stationary) continue;
        Raw r = at<Raw>(f.phase == TouchPhase::Began   ? Raw::Kind::FingerDown
                        : f.phase == TouchPhase::Moved ? Raw::Kind::FingerMove
                                                       : Raw::Kind::FingerUp,
                        f.position);
        r.finger = f.fingerId;
        b.push_back(r);
    }
    queue_.push_back(std::move(b));
}

GameObject* Input::hitTest(Vec2 screen) const {
    return router_->hitTest(screen);
}

bool Input::findTapPoint(GameObject& object, Vec2& point, std::string& error) const {
    if (auto* rt = object.getComponent<RectTransform>()) {
        Canvas* canvas = canvasOf(object);
        if (!canvas) {
            error = quoted(object) + " is a UI element on no canvas";
            return false;
        }
        if (canvas->hidden()) {
            error = quoted(object) + " is on a \"Hidden\" canvas";
            return false;
        }
        if (!canvas->visible()) {
            error = quoted(object) + " is on a canvas that is switched off";
            return false;
        }
        if (!hasRaycastTarget(object)) {
            bool off = false;
            for (auto* g : object.getComponents<Graphic>()) off = off || !g->isActiveAndEnabled();
            error =
                quoted(object) + (off ? " has its picture switched off" : " has no picture that takes taps");
            return false;
        }
        engine_.require<UiSystem>().layout();
        // A finger reaches only the part that the masks above the element (a scroll view's
        // viewport) leave visible: the middle of that part, or nothing when none is left.
        ScreenRect visible = rt->worldRect();
        for (GameObject* g = object.parent(); g; g = g->parent()) {
            auto* mask = g->getComponent<RectMask2D>();
            if (!mask || !mask->enabled()) continue;
            auto* maskRect = g->getComponent<RectTransform>();
            if (!maskRect) continue;
            visible = intersectRects(visible, maskRect->worldRect());
            if (visible.width <= 0 || visible.height <= 0) {
                error = quoted(object) + " is outside the visible area of " + quoted(*g) +
                        " (scroll it into view first)";
                return false;
            }
        }
        point = rectCenter(visible);
        return true;
    }
    if (auto* collider = object.getComponent<Collider2D>()) {
        if (!collider->isActiveAndEnabled()) {
            error = quoted(object) + " has its 2D collider switched off";
            return false;
        }
        Camera* camera = Camera::main(engine_);
        if (!camera) {
            error = "no main camera shows " + quoted(object);
            return false;
        }
        Vec2 c = collider->bounds().center();
        point = camera->worldToScreen({c.x, c.y, 0}).xy();
        return true;
    }
    if (object.getComponent<InputSurface>()) {
        point = {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
        return true;
    }
    error = quoted(object) + " is neither a UI element nor an object with a 2D collider";
    return false;
}

bool Input::tapObject(GameObject& object, std::string& error) {
    if (object.destroyRequested()) {
        error = quoted(object) + " is gone";
        return false;
    }
    if (!object.activeInHierarchy()) {
        error = quoted(object) + " is inactive";
        return false;
    }
    Vec2 p;
    if (!findTapPoint(object, p, error)) return false;
    if (!onScreen(p)) {
        error = quoted(object) + " is off screen at " + where(p);
        return false;
    }
    GameObject* hit = hitTest(p);
    if (!hit) {
        error = quoted(object) + " takes no tap at " + where(p);
        return false;
    }
    // The tap reaches the object when the hit is the object itself, or something below it that
    // leaves the events to it.
    bool reaches = false;
    for (GameObject* g = hit; g; g = g->parent()) {
        if (g == &object) {
            reaches = true;
            break;
        }
        if (ownsHandler(*g)) break;
    }
    if (!reaches) {
        error = quoted(object) + " is covered by " + quoted(*hit) + " at " + where(p);
        return false;
    }
    injectTap(p);
    return true;
}

bool Input::tapObject(std::string_view nameOrPath, std::string& error) {
    GameObject* g = engine_.find(nameOrPath);
    if (!g) {
        GameObject* inactive = engine_.findIncludingInactive(nameOrPath);
        error = inactive ? quoted(*inactive) + " is inactive" : "no object '" + std::string(nameOrPath) + "'";
        return false;
    }
    return tapObject(*g, error);
}

int Input::addEventListener(std::function<void(const SDL_Event&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Input::removeEventListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
