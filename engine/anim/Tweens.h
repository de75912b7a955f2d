#pragma once
// Tweens: move a 2D value on a scene object from a start to an end over a duration along an easing
// curve. Each tween runs under a key on its object; a new tween under a key that is running on the
// same object replaces the old one. Tweens advance with game time after the frame's updates and
// routines; one started during a frame takes its first step on the next frame. A tween whose object
// goes away (destroyed, or marked for destruction) ends without further callbacks. Main thread only.
//
//   engine.require<Tweens>().run(coin, "MovePlayer",
//       {.from = start, .to = end, .duration = 0.25f, .ease = Ease::InSine,
//        .onStep = [&](Vec2 v) { ... }, .onComplete = [&] { ... }});

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/core/Math.h"
#include "engine/core/Module.h"

namespace engine {

class Engine;

struct Tween {
    Vec2 from{};
    Vec2 to{};
    float duration = 0;  // seconds of game time; 0 or less ends on the first step
    Ease ease = Ease::Linear;
    /// Called at every step with the current value; the last step passes `to` exactly.
    std::function<void(Vec2)> onStep{};
    /// Called once, after the last step.
    std::function<void()> onComplete{};
};

class Tweens : public Module {
  public:
    explicit Tweens(Engine& engine) : engine_(engine) {}

    /// Runs the tween on `target` under `key`, replacing (silently, without callbacks) a tween that
    /// runs under the same key on the same object.
    void run(GameObject& target, std::string key, Tween tween);
    /// Ends the tween under the key without callbacks; false when none was running.
    bool cancel(const GameObject& target, std::string_view key);
    /// Ends every tween on the object without callbacks; returns how many there were.
    int cancelAll(const GameObject& target);
    bool isRunning(const GameObject& target, std::string_view key) const;
    /// Tweens running on every object.
    size_t count() const { return running_.size(); }

    int order() const override { return 100; }
    void beginFrame() override;
    void afterUpdate() override;
    /// Every frame while a tween runs (or waits out its delay).
    double secondsUntilWork() const override { return running_.empty() ? kNoWork : 0; }
    void objectDestroyed(GameObject& object) override;

  private:
    struct Running {
        std::weak_ptr<GameObject> target;
        const GameObject* object = nullptr;
        std::string key;
        Tween tween;
        double elapsed = 0;  // a double, so that sums of frame times reach the duration
        bool armed = false;  // false until the frame after it was started
        bool over = false;   // completed or cancelled
    };
    void drop(const std::shared_ptr<Running>& r);
    void fail(Running& r, const char* what);

    Engine& engine_;
    std::vector<std::shared_ptr<Running>> running_;
};

}  // namespace engine
