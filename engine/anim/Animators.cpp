#include "engine/anim/Animators.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace engine {

void Animators::add(Animator& animator) {
    auto self = animator.shared_from_this();
    for (auto& w : animators_)
        if (w.lock() == self) return;
    animators_.push_back(self);
}

double Animators::secondsUntilWork() const {
    for (const auto& w : animators_) {
        auto c = w.lock();
        if (c && !c->destroyRequested() && c->isActiveAndEnabled() &&
            !static_cast<const Animator&>(*c).settled())
            return 0;
    }
    return kNoWork;
}

void Animators::afterUpdate() {
    const float dt = engine_.time().deltaTime;
    // Disabled ones drop out here and come back through add() when they are enabled again.
    std::vector<std::weak_ptr<Component>> list;
    list.swap(animators_);
    for (auto& w : list) {
        auto c = w.lock();
        if (!c || c->destroyRequested() || !c->isActiveAndEnabled()) continue;
        static_cast<Animator&>(*c).advance(dt);
        if (c->isActiveAndEnabled()) add(static_cast<Animator&>(*c));
    }
}

}  // namespace engine
