#pragma once
// Animators: the module that advances every active Animator once per frame with game time, after
// the routines and the tweens. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Module.h"

namespace engine {

class Animator;
class Component;
class Engine;

class Animators : public Module {
  public:
    explicit Animators(Engine& engine) : engine_(engine) {}

    /// Advances this animator from the next frame on while it is active and enabled.
    void add(Animator& animator);
    /// Animators being advanced.
    size_t count() const { return animators_.size(); }

    int order() const override { return 110; }  // after the tweens
    void afterUpdate() override;
    /// Every frame while an animator plays, waits for an exit time or has a trigger set.
    double secondsUntilWork() const override;

  private:
    Engine& engine_;
    std::vector<std::weak_ptr<Component>> animators_;
};

}  // namespace engine
