#pragma once
// Animator: runs an AnimatorController on its scene object. Triggers set by name move it between
// states; the current state's targets are applied on entry and its clip is played on the object and
// its descendants. Animators advance with game time after the frame's updates and routines (after
// the tweens). A trigger stays set until a transition uses it or it is reset; a name the controller
// does not know is ignored. A clip that does not loop stops writing once its last key is applied, so
// other code may move the object afterwards. Deactivating the animator's object sends it back to
// its default state and clears its triggers. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public ComponentOf<Animator> {
  public:
    /// Multiplies the speed of every state.
    float speed = 1;

    /// Uses this controller from the next advance on, starting in its default state. Problems in
    /// it (unknown states, values of the wrong kind) are logged once and the faulty parts skipped.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    /// The trigger is set and not yet used.
    bool isTriggerSet(std::string_view name) const;

    /// The current state's name: the default state's before the first advance; empty without a
    /// controller.
    const std::string& currentState() const;
    bool isInState(std::string_view name) const { return currentState() == name; }
    /// Seconds spent in the current state (scaled by the speeds).
    float stateTime() const;
    /// The share of the current state's clip played (1 at its end; more when looping).
    float normalizedTime() const;

    /// Calls `listener` whenever a clip event of this name passes. Listeners are not copied to clones.
    void addEventListener(std::string name, std::function<void()> listener);

    /// One step of `dt` seconds: enters the default state the first time, takes at most one
    /// transition, applies the current clip. Called by the Animators module.
    void advance(float dt);
    /// True while advancing changes nothing: the state's clip played to its end (not looping), no
    /// trigger set, no transition waiting for an exit time.
    bool settled() const;

    void onEnable() override;
    void onDisable() override;

  private:
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        int trigger = -1;     // index into triggers, -1: none
        float exitTime = -1;  // below 0: none
    };
    struct Compiled {
        bool valid = false;  // compiled from `source`
        const AnimatorController* source = nullptr;
        std::vector<std::string> triggers;
        std::vector<Transition> transitions;  // from any state first, then the rest, in given order
        int defaultState = -1;
        std::vector<std::vector<bool>> usableTracks;   // per state, per track
        std::vector<std::vector<bool>> usableTargets;  // per state, per target
    };
    struct Runtime {
        int state = -1;   // -1: not entered yet
        double time = 0;  // a double, so that sums of frame times land on key and event times
        bool justEntered = false;
        bool clipDone = false;
        std::vector<bool> triggers;
        std::vector<std::string> pendingEvents;
    };

    const Compiled& compiled();
    int triggerIndex(std::string_view name) const;
    void enter(int state);
    void sampleClip();
    void collectEvents(double from, double to);

    std::shared_ptr<const AnimatorController> controller_;
    Transient<Compiled> compiled_;
    Transient<Runtime> run_;
    Transient<std::vector<std::pair<std::string, std::function<void()>>>> listeners_;
};

}  // namespace engine
