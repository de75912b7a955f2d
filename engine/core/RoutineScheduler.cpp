#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

using Suspend = Routine::promise_type::Suspend;

Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = Wait{Wait::Kind::Frame, 0, {}};
    suspendedAtFrame = scheduler ? scheduler->frame() : 0;
    return {};
}

Suspend Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait{Wait::Kind::Seconds, (scheduler ? scheduler->time() : 0) + w.seconds, {}};
    suspendedAtFrame = scheduler ? scheduler->frame() : 0;
    return {};
}

Suspend Routine::promise_type::await_transform(WaitSecondsRealtime w) {
    wait = Wait{Wait::Kind::RealSeconds, (scheduler ? scheduler->realtime() : 0) + w.seconds, {}};
    suspendedAtFrame = scheduler ? scheduler->frame() : 0;
    return {};
}

Suspend Routine::promise_type::await_transform(WaitUntil w) {
    return waitFor(std::move(w.condition));
}

Suspend Routine::promise_type::await_transform(WaitWhile w) {
    return waitFor([c = std::move(w.condition)] { return !c(); });
}

Suspend Routine::promise_type::await_transform(Routine&& child) {
    if (!scheduler) return {true};
    auto childState = scheduler->startChild(std::move(child));
    if (!childState || childState->done) return {true};
    return waitFor([childState] { return childState->done; });
}

Suspend Routine::promise_type::waitFor(std::function<bool()> cond) {
    wait = Wait{Wait::Kind::Condition, 0, std::move(cond)};
    suspendedAtFrame = scheduler ? scheduler->frame() : 0;
    return {};
}

RoutineScheduler::~RoutineScheduler() = default;

RoutineId RoutineScheduler::start(Component& owner, Routine routine, std::string name) {
    if (!routine.valid() || routine.done()) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner.weak_from_this();
    e->ownerKey = &owner;
    e->routine = std::move(routine);
    e->name = std::move(name);
    e->routine.handle().promise().scheduler = this;
    Entry* raw = e.get();
    RoutineId id = e->id;
    entries_.push_back(std::move(e));
    if (!step(*raw)) {
        raw->killed = true;
        return 0;
    }
    return id;
}

std::shared_ptr<RoutineState> RoutineScheduler::startChild(Routine child) {
    if (!current_ || !child.valid()) return nullptr;
    auto state = child.handle().promise().state;
    auto owner = current_->owner.lock();
    if (!owner) return nullptr;
    start(*owner, std::move(child), {});
    return state;
}

bool RoutineScheduler::step(Entry& e) {
    Entry* outer = current_;
    current_ = &e;
    auto h = e.routine.handle();
    h.resume();
    current_ = outer;
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            log_.exception(std::string("Routine ") + (e.name.empty() ? "" : "'" + e.name + "' ") +
                           "failed: " + ex.what());
        } catch (...) {
            log_.exception("Routine " + (e.name.empty() ? std::string() : "'" + e.name + "' ") + "failed");
        }
        p.error = nullptr;
        p.state->done = true;
        return false;
    }
    if (h.done()) {
        p.state->done = true;
        return false;
    }
    return true;
}

bool RoutineScheduler::ready(const Entry& e) const {
    auto& p = e.routine.handle().promise();
    if (frame_ <= p.suspendedAtFrame) return false;
    switch (p.wait.kind) {
        case Routine::Wait::Kind::Frame:
            return true;
        case Routine::Wait::Kind::Seconds:
            return time_ >= p.wait.until - 1e-9;
        case Routine::Wait::Kind::RealSeconds:
            return realtime_ >= p.wait.until - 1e-9;
        case Routine::Wait::Kind::Condition:
            return !p.wait.condition || p.wait.condition();
    }
    return true;
}

void RoutineScheduler::tick(long long frame, double time) {
    frame_ = frame;
    time_ = time;
    size_t n = entries_.size();  // routines started during this tick wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.killed) continue;
        auto owner = e.owner.lock();
        if (!owner || owner->destroyRequested()) {
            e.killed = true;
            continue;
        }
        if (!ready(e)) continue;
        if (!step(e)) e.killed = true;
    }
    collect();
}

void RoutineScheduler::collect() {
    for (auto& e : entries_)
        if (!e->killed && e->owner.expired()) e->killed = true;
    // Finished or stopped routines are destroyed here, never while one of them is running.
    if (current_) return;
    // Most frames end no routine: nothing to partition (which takes a buffer of its own).
    if (std::none_of(entries_.begin(), entries_.end(), [](auto& e) { return e->killed; })) return;
    std::vector<std::unique_ptr<Entry>> dead;
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->killed; });
    for (auto d = it; d != entries_.end(); ++d) dead.push_back(std::move(*d));
    entries_.erase(it, entries_.end());
    for (auto& d : dead)
        if (d->routine.valid()) d->routine.handle().promise().state->done = true;
    dead.clear();  // destroying frames may run destructors that stop more routines: those are marked only
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->killed = true;
}

void RoutineScheduler::stopNamed(const Component& owner, std::string_view name) {
    for (auto& e : entries_)
        if (e->ownerKey == &owner && e->name == name) e->killed = true;
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->ownerKey == &owner) e->killed = true;
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->killed;
    return false;
}

double RoutineScheduler::secondsUntilDue(float timeScale) const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_) {
        if (e->killed || !e->routine.valid() || e->routine.done()) continue;
        const Routine::Wait& w = e->routine.handle().promise().wait;
        switch (w.kind) {
            case Routine::Wait::Kind::Frame:
                return 0;
            case Routine::Wait::Kind::Seconds:
                if (timeScale > 0) soonest = std::min(soonest, (w.until - time_) / timeScale);
                break;
            case Routine::Wait::Kind::RealSeconds:
                soonest = std::min(soonest, w.until - realtime_);
                break;
            case Routine::Wait::Kind::Condition:
                break;
        }
    }
    return std::max(0.0, soonest);
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->killed) ++n;
    return n;
}

}  // namespace engine
