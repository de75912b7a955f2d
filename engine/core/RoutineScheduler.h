#pragma once
// Runs the routines of every component; owned by the Engine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;
class Log;

using RoutineId = std::uint64_t;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(Log& log) : log_(log) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Takes the routine, runs its first step now and keeps it until it finishes or is stopped.
    /// Returns 0 when the routine finished in its first step or was empty.
    RoutineId start(Component& owner, Routine routine, std::string name = {});
    void stop(RoutineId id);
    void stopNamed(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool isRunning(RoutineId id) const;

    /// Resumes every routine whose wait is over. Called once per frame after the updates.
    void tick(long long frame, double time);
    /// Ends the routines whose owner is gone and frees finished ones.
    void collect();

    long long frame() const { return frame_; }
    double time() const { return time_; }
    /// Unscaled seconds since start-up, for real-time waits.
    double realtime() const { return realtime_; }
    void setClock(long long frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    void setRealtime(double realtime) { realtime_ = realtime; }
    size_t count() const;
    /// Real seconds until a routine is due: 0 when one waits for the next frame, the time left of
    /// the earliest timed wait (game time over `timeScale`), infinity otherwise. Routines waiting
    /// for a condition are polled by whatever frames run and set no time.
    double secondsUntilDue(float timeScale) const;

    /// Used by an awaiting routine: starts `child` under the owner of the routine being resumed.
    std::shared_ptr<RoutineState> startChild(Routine child);

  private:
    struct Entry {
        RoutineId id = 0;
        std::weak_ptr<Component> owner;
        const Component* ownerKey = nullptr;
        Routine routine;
        std::string name;
        bool killed = false;
    };
    bool ready(const Entry& e) const;
    /// Resumes one step; returns false when the routine is over.
    bool step(Entry& e);

    Log& log_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    long long frame_ = 0;
    double time_ = 0;
    double realtime_ = 0;
    Entry* current_ = nullptr;  // the routine being resumed
};

}  // namespace engine
