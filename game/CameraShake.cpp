#include "game/CameraShake.h"

#include "engine/core/Engine.h"

namespace tessaro {

void CameraShake::start() {
    Instance = refAs<CameraShake>();
}

namespace {
/// Counts a running shake; the last one to end puts the object back at rest, also when its
/// routine is ended early.
struct ShakeTurn {
    engine::Ref<CameraShake> self;
    int* running;
    engine::Vec3* rest;
    ~ShakeTurn() {
        if (!self.alive()) return;
        if (--*running == 0) self->transform().setLocalPosition(*rest);
    }
};
}  // namespace

engine::Routine CameraShake::Shake(float duration, float magnitude) {
    if (*running_ == 0) *rest_ = transform().localPosition();
    ++*running_;
    ShakeTurn turn{refAs<CameraShake>(), &*running_, &*rest_};
    float elapsed = 0;
    while (elapsed < duration) {
        CameraShake* s = turn.self.get();
        if (!s) co_return;
        engine::Random& random = s->engine().gameplayRandom();
        float x = random.range(-magnitude, magnitude);
        float y = random.range(-magnitude, magnitude);
        s->transform().setLocalPosition({x, y, rest_->z});
        elapsed += s->engine().time().deltaTime;
        co_await engine::NextFrame{};
    }
}

}  // namespace tessaro
