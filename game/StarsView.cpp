#include "game/StarsView.h"

#include <algorithm>

#include "engine/anim/Tweens.h"
#include "engine/core/Engine.h"
#include "game/CheckCollision.h"

namespace tessaro {

void StarsView::onEnable() {
    CheckCollision* pocket = CheckCollision::Instance.get();
    int count = std::clamp(pocket ? pocket->starsEarned : 0, 0, static_cast<int>(stars.size()));
    *shown_ = count;
    // The empty ones stand at once; the filled ones wait for their turn to pop in.
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::Image* star = stars[i].get()) {
            bool on = static_cast<int>(i) < count;
            star->setSprite(on ? filled : empty);
            star->transform().setLocalScale(on ? engine::Vec3{0, 0, 1} : engine::Vec3{1, 1, 1});
        }
    startRoutine(popIn(count));
}

engine::Routine StarsView::popIn(int count) {
    for (int i = 0; i < count; ++i) {
        engine::Image* star = stars[static_cast<size_t>(i)].get();
        if (!star) continue;
        engine::Ref<engine::GameObject> target = star->gameObject().ref();
        engine().require<engine::Tweens>().run(star->gameObject(), "Pop",
                                               {.from = {0, 0},
                                                .to = {1, 1},
                                                .duration = 0.35f,
                                                .ease = engine::Ease::OutBack,
                                                .onStep = [target](engine::Vec2 v) {
                                                    if (auto* o = target.get())
                                                        o->transform().setLocalScale({v.x, v.y, 1});
                                                }});
        co_await engine::WaitSeconds{kStagger};
    }
}

}  // namespace tessaro
