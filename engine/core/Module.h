#pragma once
// Module: an engine subsystem (physics, rendering, input, audio, tweens, web ...) that takes part in
// the frame loop. Modules are created on first use with Engine::require<T>() and live as long as
// the engine; they run in the order of their `order` value within each phase.

#include <limits>

namespace engine {

class GameObject;

class Module {
  public:
    virtual ~Module() = default;
    /// Position within each phase; lower runs first.
    virtual int order() const { return 0; }
    /// After the frame's time has advanced, before any component hook (input is read here).
    virtual void beginFrame() {}
    /// One fixed physics step of the given length, after the components' fixedUpdate.
    virtual void fixedStep(float /*dt*/) {}
    /// After the fixed steps, just before the components' update (pointer events go out here).
    virtual void beforeUpdate() {}
    /// After the routines of the frame have been resumed, before lateUpdate (tweens, animators).
    virtual void afterUpdate() {}
    /// After lateUpdate (trails, particles, audio bookkeeping).
    virtual void afterLateUpdate() {}
    /// Draws the frame, when the engine renders.
    virtual void render() {}
    /// At the very end of the frame, after destroyed objects are gone and a scene load happened.
    virtual void endFrame() {}
    /// Told before an object is destroyed, while its components still exist.
    virtual void objectDestroyed(GameObject& /*object*/) {}

    /// No work waits (see secondsUntilWork).
    static constexpr double kNoWork = std::numeric_limits<double>::infinity();
    /// Real seconds until this module has work for a frame: 0 while it has work in every frame (a
    /// tween running, a transfer in flight, a picture that just changed), kNoWork while it has none.
    /// A window at rest sleeps until the earliest work of any module or routine, or until input.
    virtual double secondsUntilWork() const { return kNoWork; }
    /// Blocks until an outside event (input, the window) arrives or `seconds` pass; the event stays
    /// for the next frame. False when this module reads no such events.
    virtual bool waitForEvents(double /*seconds*/) { return false; }
};

}  // namespace engine
