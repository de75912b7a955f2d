#include "engine/anim/Tweens.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void Tweens::run(GameObject& target, std::string key, Tween tween) {
    for (auto& r : running_)
        if (!r->over && r->object == &target && r->key == key) drop(r);
    std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->over; });
    auto r = std::make_shared<Running>();
    r->target = target.weak_from_this();
    r->object = &target;
    r->key = std::move(key);
    r->tween = std::move(tween);
    running_.push_back(std::move(r));
}

void Tweens::drop(const std::shared_ptr<Running>& r) {
    r->over = true;
}

bool Tweens::cancel(const GameObject& target, std::string_view key) {
    bool found = false;
    for (auto& r : running_)
        if (!r->over && r->object == &target && r->key == key) {
            drop(r);
            found = true;
        }
    std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->over; });
    return found;
}

int Tweens::cancelAll(const GameObject& target) {
    int n = 0;
    for (auto& r : running_)
        if (!r->over && r->object == &target) {
            drop(r);
            ++n;
        }
    std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->over; });
    return n;
}

bool Tweens::isRunning(const GameObject& target, std::string_view key) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&](const auto& r) { return !r->over && r->object == &target && r->key == key; });
}

void Tweens::beginFrame() {
    for (auto& r : running_) r->armed = true;
}

void Tweens::fail(Running& r, const char* what) {
    r.over = true;
    engine_.log().exception("Tween '" + r.key + "' stopped: " + what);
}

void Tweens::afterUpdate() {
    const float dt = engine_.time().deltaTime;
    // Callbacks may start, replace or cancel tweens: walk a snapshot and hold each entry while it
    // runs; tweens started meanwhile wait for the next frame.
    auto snapshot = running_;
    for (auto& r : snapshot) {
        if (r->over || !r->armed) continue;
        auto target = r->target.lock();
        if (!target || target->destroyRequested()) {
            r->over = true;
            continue;
        }
        r->elapsed += dt;
        const Tween& t = r->tween;
        // A hair of slack: sixty frames of 1/60 s make one second.
        float p = t.duration > 0 && r->elapsed + 1e-6 < t.duration
                      ? static_cast<float>(r->elapsed / t.duration)
                      : 1.0f;
        Vec2 value = p >= 1 ? t.to : lerp(t.from, t.to, ease(t.ease, p));
        try {
            if (t.onStep) t.onStep(value);
            if (p >= 1 && !r->over) {
                r->over = true;
                if (t.onComplete) t.onComplete();
            }
        } catch (const std::exception& e) {
            fail(*r, e.what());
        } catch (...) {
            fail(*r, "unknown error");
        }
    }
    std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->over; });
}

void Tweens::objectDestroyed(GameObject& object) {
    cancelAll(object);
}

}  // namespace engine
