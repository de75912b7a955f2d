/*
 * Runs a state machine on a scene object: advance() moves the clock, writes the current clip to
 * the object and its descendants, tries the transitions and finally calls listeners. The indices
 * and flags it works with come from compiled(), which checks the controller, turns names into
 * numbers and resets the run state, so it has to come before enter(), sampleClip() and
 * collectEvents(). Those three share `run_`: enter() restarts its clock, sampleClip() marks a
 * finished clip, and collectEvents() queues event names until the step's end.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "engine/anim/Animators.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

constexpr int kMaxLoopsPerStep = 64;  // events of a tiny looping clip in a long frame
constexpr double kSlack = 1e-6;       // times this close to a key, an event or an end count as there

const char* propertyName(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Position:
            return "position";
        case AnimatedProperty::Scale:
            return "scale";
        case AnimatedProperty::Rotation:
            return "rotation";
        case AnimatedProperty::Active:
            return "active";
        case AnimatedProperty::Sprite:
            return "sprite";
        case AnimatedProperty::Color:
            return "colour";
    }
    return "?";
}

// Keeps std::get in apply() and interpolate() from throwing: compiled() tests the values with this
// and flags mismatches, and flagged tracks and targets are passed over later.
bool kindMatches(AnimatedProperty p, const AnimValue& v) {
    switch (p) {
        case AnimatedProperty::Position:
        case AnimatedProperty::Scale:
        case AnimatedProperty::Rotation:
            return std::holds_alternative<Vec3>(v);
        case AnimatedProperty::Active:
            return std::holds_alternative<bool>(v);
        case AnimatedProperty::Sprite:
            return std::holds_alternative<std::shared_ptr<Sprite>>(v);
        case AnimatedProperty::Color:
            return std::holds_alternative<Color>(v);
    }
    return false;
}

// Searched again on each write instead of being stored, so callers must cope with null: a path
// that leads nowhere at that moment is skipped without a message.
GameObject* resolve(GameObject& self, const std::string& path) {
    return path.empty() ? &self : self.findChild(path);
}

void apply(GameObject& obj, AnimatedProperty p, const AnimValue& v) {
    switch (p) {
        case AnimatedProperty::Position:
            obj.transform().setLocalPosition(std::get<Vec3>(v));
            break;
        case AnimatedProperty::Scale:
            obj.transform().setLocalScale(std::get<Vec3>(v));
            break;
        case AnimatedProperty::Rotation:
            obj.transform().setLocalEulerAngles(std::get<Vec3>(v));
            break;
        case AnimatedProperty::Active:
            obj.setActive(std::get<bool>(v));
            break;
        // A SpriteRenderer wins over an Image on the same object; with neither, the value is
        // dropped silently.
        case AnimatedProperty::Sprite:
            if (auto* r = obj.getComponent<SpriteRenderer>())
                r->setSprite(std::get<std::shared_ptr<Sprite>>(v));
            else if (auto* i = obj.getComponent<Image>())
                i->setSprite(std::get<std::shared_ptr<Sprite>>(v));
            break;
        case AnimatedProperty::Color:
            if (auto* r = obj.getComponent<SpriteRenderer>())
                r->setColor(std::get<Color>(v));
            else if (auto* g = obj.getComponent<Graphic>())
                g->setColor(std::get<Color>(v));
            break;
    }
}

AnimValue interpolate(const AnimValue& a, const AnimValue& b, float s) {
    if (auto* va = std::get_if<Vec3>(&a)) return lerp(*va, std::get<Vec3>(b), s);
    if (auto* ca = std::get_if<Color>(&a)) return Color::lerp(*ca, std::get<Color>(b), s);
    return a;  // flags and sprites switch at the key
}

// Needs at least one key and rising times, which compiled() has checked. With scale 1 at 0 s and
// 1.2 at 0.2 s, t = 0.05 gives s = 0.25 and a scale of 1.05.
AnimValue sample(const AnimationTrack& track, float t) {
    const auto& k = track.keys;
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        // Two keys at one time make a jump: with keys at 0, 1, 1 and 2, t = 1 passes the first two
        // segments and starts from the later key of the pair.
        if (t < k[i + 1].time) {
            float span = k[i + 1].time - k[i].time;
            return interpolate(k[i].value, k[i + 1].value, span > 0 ? (t - k[i].time) / span : 1.0f);
        }
    }
    return k.back().value;
}

}  // namespace

// Events count too, so one placed after the last key lengthens the clip and delays its end. Tracks
// that compiled() rejects still count, and an empty clip has length 0.
float AnimationClip::length() const {
    float len = 0;
    for (auto& t : tracks)
        for (auto& k : t.keys) len = std::max(len, k.time);
    for (auto& e : events) len = std::max(len, e.time);
    return len;
}

// Clearing `valid` forces a rebuild even when the same controller is given again, which restarts
// it and drops set triggers.
void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    compiled_->valid = false;
    compiled();
}

// Rebuilds only when marked invalid or when the controller pointer differs from the one last
// compiled. A rebuild also wipes the run state, because its state and trigger numbers mean nothing
// in another controller.
const Animator::Compiled& Animator::compiled() {
    auto& c = *compiled_;
    if (c.valid && c.source == controller_.get()) return c;
    c = Compiled{};
    c.valid = true;
    c.source = controller_.get();
    *run_ = Runtime{};
    if (!controller_) return c;
    const AnimatorController& ctl = *controller_;
    const std::string where = "Animator on '" + gameObject().path() + "': ";
    Log& log = engine().log();

    std::map<std::string, int, std::less<>> index;
    for (size_t i = 0; i < ctl.states.size(); ++i)
        if (!index.emplace(ctl.states[i].name, static_cast<int>(i)).second)
            log.error(where + "state '" + ctl.states[i].name + "' is named twice; the first one is used");
    // defaultState stays -1 here, which advance() and settled() take as nothing to run.
    if (ctl.states.empty()) {
        log.error(where + "the controller has no states");
        return c;
    }
    c.defaultState = 0;
    if (!ctl.defaultState.empty()) {
        if (auto it = index.find(ctl.defaultState); it != index.end())
            c.defaultState = it->second;
        else
            log.error(where + "default state '" + ctl.defaultState +
                      "' does not exist; the first state is used");
    }

    for (const auto& st : ctl.states) {
        auto& tracks = c.usableTracks.emplace_back();
        for (const auto& tr : st.clip.tracks) {
            // The check for no keys must be separate, since all_of is true for an empty list and
            // sample() reads the first and last key.
            bool ok = !tr.keys.empty() && std::all_of(tr.keys.begin(), tr.keys.end(), [&](const Keyframe& k) {
                return kindMatches(tr.property, k.value);
            });
            if (!ok)
                log.error(where + "a " + propertyName(tr.property) + " track of state '" + st.name +
                          "' has no keys or keys of the wrong kind; it is skipped");
            else if (!std::is_sorted(tr.keys.begin(), tr.keys.end(),
                                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; })) {
                log.error(where + "a " + propertyName(tr.property) + " track of state '" + st.name +
                          "' has its keys out of order; it is skipped");
                ok = false;
            }
            // One flag for each track, good or bad, so that the flags keep the same indices as the
            // controller's own list.
            tracks.push_back(ok);
        }
        auto& targets = c.usableTargets.emplace_back();
        for (const auto& tg : st.targets) {
            bool ok = kindMatches(tg.property, tg.value);
            if (!ok)
                log.error(where + "the " + propertyName(tg.property) + " target of state '" + st.name +
                          "' has a value of the wrong kind; it is skipped");
            targets.push_back(ok);
        }
    }

    // Gives a name one index however many transitions use it, so setting it once serves them all;
    // an empty name becomes -1, no trigger.
    auto addTrigger = [&](const std::string& name) {
        if (name.empty()) return -1;
        auto it = std::find(c.triggers.begin(), c.triggers.end(), name);
        if (it != c.triggers.end()) return static_cast<int>(it - c.triggers.begin());
        c.triggers.push_back(name);
        return static_cast<int>(c.triggers.size() - 1);
    };
    for (const auto& name : ctl.triggers) addTrigger(name);
    std::vector<Transition> fromAny, fromState;
    for (const auto& t : ctl.transitions) {
        const std::string what =
            "transition '" + (t.from.empty() ? std::string("any state") : t.from) + "' -> '" + t.to + "'";
        auto to = index.find(t.to);
        auto from = t.from.empty() ? index.end() : index.find(t.from);
        if (to == index.end() || (!t.from.empty() && from == index.end())) {
            log.error(where + what + " names a state that does not exist; it is skipped");
            continue;
        }
        // With no condition at all it would be taken in the very step its source state is entered.
        if (t.trigger.empty() && !t.exitTime) {
            log.error(where + what + " has neither a trigger nor an exit time; it is skipped");
            continue;
        }
        Transition r;
        r.from = t.from.empty() ? -1 : from->second;
        r.to = to->second;
        r.trigger = addTrigger(t.trigger);
        // Negative means none in the compiled form, so a given exit time of -0.5 is raised to 0
        // and still counts as one.
        r.exitTime = t.exitTime ? std::max(0.0f, *t.exitTime) : -1.0f;
        (r.from < 0 ? fromAny : fromState).push_back(r);
    }
    // advance() takes the first transition that fits, so this order is the priority.
    c.transitions = std::move(fromAny);
    c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
    run_->triggers.assign(c.triggers.size(), false);
    return c;
}

int Animator::triggerIndex(std::string_view name) const {
    const auto& t = compiled_->triggers;
    auto it = std::find(t.begin(), t.end(), name);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

// Compiling first matters: a later rebuild would wipe the flag, and the name would be looked up in
// a stale list.
void Animator::setTrigger(std::string_view name) {
    compiled();
    if (int i = triggerIndex(name); i >= 0) run_->triggers[static_cast<size_t>(i)] = true;
}

void Animator::resetTrigger(std::string_view name) {
    compiled();
    if (int i = triggerIndex(name); i >= 0) run_->triggers[static_cast<size_t>(i)] = false;
}

// Being const it can't compile; a stale or missing compilation means no trigger has been set for
// this controller yet.
bool Animator::isTriggerSet(std::string_view name) const {
    if (!compiled_->valid || compiled_->source != controller_.get()) return false;
    int i = triggerIndex(name);
    return i >= 0 && run_->triggers[static_cast<size_t>(i)];
}

const std::string& Animator::currentState() const {
    static const std::string kNone;
    if (!controller_ || !compiled_->valid || compiled_->source != controller_.get()) {
        if (controller_ && !controller_->states.empty()) {
            // Not compiled yet (a fresh clone): name the default as compiling would.
            for (auto& s : controller_->states)
                if (s.name == controller_->defaultState) return s.name;
            return controller_->states.front().name;
        }
        return kNone;
    }
    int s = run_->state >= 0 ? run_->state : compiled_->defaultState;
    return s >= 0 ? controller_->states[static_cast<size_t>(s)].name : kNone;
}

float Animator::stateTime() const {
    return run_->state >= 0 ? run_->time : 0.0f;
}

// A looping 0.5 s clip at 1.25 s gives 2.5. A clip of length 0 reports 0 in the step that enters
// it and 1 afterwards, which lets exit times work without a clip.
float Animator::normalizedTime() const {
    const auto& r = *run_;
    if (!controller_ || r.state < 0) return 0;
    double len = controller_->states[static_cast<size_t>(r.state)].clip.length();
    if (len > 0) return static_cast<float>(r.time / len);
    return r.justEntered ? 0.0f : 1.0f;
}

void Animator::addEventListener(std::string name, std::function<void()> listener) {
    listeners_->emplace_back(std::move(name), std::move(listener));
}

// Takes events after `from` up to and including `to`. Shifting both bounds by the same slack puts
// an event on a step's border into one step only: at 0.5 s it fires in the step 0.4 to 0.5, not in
// the next.
void Animator::collectEvents(double from, double to) {
    const auto& st = controller_->states[static_cast<size_t>(run_->state)];
    const auto& events = st.clip.events;
    if (events.empty()) return;
    from += kSlack;
    to += kSlack;
    const double len = st.clip.length();
    auto& out = run_->pendingEvents;
    if (!st.loop || len <= 0) {
        for (auto& e : events)
            if (from < e.time && e.time <= to) out.push_back(e.name);
        return;
    }
    // Walks the laps the step touches: with length 1, an event at 0.25 and a step from 0.9 to 2.3,
    // laps 0 to 2 are tried and 1.25 and 2.25 fire. Laps beyond the cap lose their events.
    int first = static_cast<int>(std::floor(std::max(from, 0.0) / len));
    int last = std::min(static_cast<int>(std::floor(to / len)), first + kMaxLoopsPerStep);
    for (int k = first; k <= last; ++k)
        for (auto& e : events) {
            double at = k * len + e.time;
            if (from < at && at <= to) out.push_back(e.name);
        }
}

// Targets are written before the clip's first sample, so the clip wins where both drive the same
// property.
void Animator::enter(int state) {
    auto& r = *run_;
    r.state = state;
    r.time = 0;
    r.justEntered = true;
    r.clipDone = false;
    const auto& st = controller_->states[static_cast<size_t>(state)];
    const auto& usable = compiled_->usableTargets[static_cast<size_t>(state)];
    for (size_t i = 0; i < st.targets.size(); ++i) {
        if (!usable[i]) continue;
        if (GameObject* o = resolve(gameObject(), st.targets[i].path))
            apply(*o, st.targets[i].property, st.targets[i].value);
    }
    // The start below zero lets events at time 0 fire on entry.
    collectEvents(-1.0, 0.0);
    sampleClip();
}

void Animator::sampleClip() {
    auto& r = *run_;
    if (r.clipDone || r.state < 0) return;
    const auto& st = controller_->states[static_cast<size_t>(r.state)];
    const auto& usable = compiled_->usableTracks[static_cast<size_t>(r.state)];
    float len = st.clip.length();
    float t = r.time;
    if (st.loop && len > 0)
        t = std::fmod(t, len);
    else if (t >= len) {
        t = len;
        r.clipDone = true;
    }
    for (size_t i = 0; i < st.clip.tracks.size(); ++i) {
        if (!usable[i]) continue;
        const auto& tr = st.clip.tracks[i];
        if (GameObject* o = resolve(gameObject(), tr.path))
            apply(*o, tr.property, sample(tr, static_cast<float>(t)));
    }
}

bool Animator::settled() const {
    if (!controller_) return true;
    const Compiled& c = *compiled_;
    const Runtime& r = *run_;
    if (!c.valid || c.source != controller_.get()) return false;  // compiled on the next advance
    if (c.defaultState < 0) return true;
    if (r.state < 0 || !r.clipDone) return false;
    if (std::find(r.triggers.begin(), r.triggers.end(), true) != r.triggers.end()) return false;
    // Only transitions that need no trigger can still fire by themselves; one with a trigger stays
    // blocked until that is set, which the check above notices.
    return std::none_of(c.transitions.begin(), c.transitions.end(), [&](const Transition& t) {
        return (t.from < 0 || t.from == r.state) && t.exitTime >= 0 && t.trigger < 0;
    });
}

void Animator::advance(float dt) {
    const Compiled& c = compiled();
    if (c.defaultState < 0) return;
    auto& r = *run_;
    if (r.state < 0) {
        enter(c.defaultState);
    } else {
        // A negative speed holds the clip still, since time never runs backwards.
        double step = std::max(0.0f, dt * speed * controller_->states[static_cast<size_t>(r.state)].speed);
        double before = r.time;
        r.time += step;
        r.justEntered = false;
        collectEvents(before, r.time);
        sampleClip();  // before leaving, so that a clip left at its end shows its last keys
    }
    // At most one transition per step. An exit time is not tested in the step that entered the
    // state, but a trigger set beforehand can leave the default state at once. Time past the exit
    // point is not carried over, as enter() starts at 0.
    for (const Transition& t : c.transitions) {
        if (t.from >= 0 && t.from != r.state) continue;
        if (t.trigger >= 0 && !r.triggers[static_cast<size_t>(t.trigger)]) continue;
        if (t.exitTime >= 0 && (r.justEntered || normalizedTime() + kSlack < t.exitTime)) continue;
        // Only the trigger that was used is cleared; others stay set for later steps.
        if (t.trigger >= 0) r.triggers[static_cast<size_t>(t.trigger)] = false;
        enter(t.to);
        break;
    }

    // Listeners run last, so that whatever they do (set triggers, swap controllers, deactivate the
    // object) finds the animator in a settled state.
    auto events = std::move(run_->pendingEvents);
    run_->pendingEvents.clear();
    // Iterating over a copy lets a listener add listeners without upsetting the loop; new ones are
    // first called in a later step.
    auto listeners = *listeners_;
    for (const auto& name : events)
        for (auto& [n, fn] : listeners) {
            if (n != name || !fn) continue;
            // A listener that throws a standard exception is logged, and the remaining ones still
            // run.
            try {
                fn();
            } catch (const std::exception& e) {
                engine().log().exception("Animation event '" + name + "' on '" + gameObject().path() +
                                         "' failed: " + e.what());
            }
        }
}

void Animator::onEnable() {
    engine().require<Animators>().add(*this);
}

// The compiled data and listeners stay, so the next advance enters the default state afresh and
// applies its targets again.
void Animator::onDisable() {
    auto& r = *run_;
    r.state = -1;
    r.time = 0;
    r.justEntered = false;
    r.clipDone = false;
    std::fill(r.triggers.begin(), r.triggers.end(), false);
    r.pendingEvents.clear();
}

}  // namespace engine
