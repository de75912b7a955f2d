#include "progress/AudioFadeController.h"

#include "engine/core/Engine.h"

namespace tessaro {

namespace {
float frameTime(engine::AudioSource& s) {
    return s.engine().time().deltaTime;
}
}  // namespace

engine::Routine AudioFadeController::FadeIn(engine::Ref<engine::AudioSource> audioSource, float FadeTime) {
    engine::AudioSource* s = audioSource.get();
    if (!s) co_return;
    s->setVolume(0);
    s->play();
    if (!(FadeTime > 0)) {
        s->setVolume(1);
        co_return;
    }
    for (;;) {
        s = audioSource.get();
        if (!s) co_return;
        if (s->volume() < 1) {
            s->setVolume(s->volume() + 0.2f * frameTime(*s) / FadeTime);
            co_await engine::NextFrame{};
        } else {
            s->setVolume(1);
            co_return;
        }
    }
}

engine::Routine AudioFadeController::FadeOut(engine::Ref<engine::AudioSource> audioSource, float FadeTime) {
    engine::AudioSource* s = audioSource.get();
    if (!s) co_return;
    const float startVolume = s->volume();
    for (;;) {
        s = audioSource.get();
        if (!s) co_return;
        if (s->volume() > 0 && FadeTime > 0) {
            s->setVolume(s->volume() - startVolume * frameTime(*s) / FadeTime);
            co_await engine::NextFrame{};
        } else {
            s->stop();
            s->setVolume(startVolume);
            co_return;
        }
    }
}

}  // namespace tessaro
