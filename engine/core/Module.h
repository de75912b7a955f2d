#pragma once
// Module: an engine subsystem (physics, rendering, input, audio, tweens, web ...) that takes part in
// the frame loop. Modules are created on first use with Engine::require<T>() and live as long as
// the engine; they run in the order of their `order` value within each phase.

#include <limits>

namespace engine {

class GameObject;

class Module {
  public:
    /// The frame phases, as bits of idlePhases().
    enum Phase : unsigned char {
        kBeginFrame = 1,
        kFixedStep = 2,
        kBeforeUpdate = 4,
        kAfterUpdate = 8,
        kAfterLateUpdate = 16,
        kRender = 32,
        kEndFrame = 64,
    };
    static constexpr int kPhases = 7;

    virtual ~Module() = default;
    /// Position within each phase; lower runs first.
    virtual int order() const { return 0; }
    // The phase hooks. One that a module leaves as the base has it marks itself at its first call,
    // and the frame loop calls it no more (most modules take part in a few phases only).
    /// After the frame's time has advanced, before any component hook (input is read here).
    virtual void beginFrame() { idlePhases_ |= kBeginFrame; }
    /// One fixed physics step of the given length, after the components' fixedUpdate.
    virtual void fixedStep(float /*dt*/) { idlePhases_ |= kFixedStep; }
    /// After the fixed steps, just before the components' update (pointer events go out here).
    virtual void beforeUpdate() { idlePhases_ |= kBeforeUpdate; }
    /// After the routines of the frame have been resumed, before lateUpdate (tweens, animators).
    virtual void afterUpdate() { idlePhases_ |= kAfterUpdate; }
    /// After lateUpdate (trails, particles, audio bookkeeping).
    virtual void afterLateUpdate() { idlePhases_ |= kAfterLateUpdate; }
    /// Draws the frame, when the engine renders.
    virtual void render() { idlePhases_ |= kRender; }
    /// At the very end of the frame, after destroyed objects are gone and a scene load happened.
    virtual void endFrame() { idlePhases_ |= kEndFrame; }
    /// The phases whose hooks this module left as the base has them.
    unsigned char idlePhases() const { return idlePhases_; }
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

  private:
    unsigned char idlePhases_ = 0;
};

}  // namespace engine
