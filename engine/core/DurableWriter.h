#pragma once
// DurableWriter: the engine's writer thread, kept to this one job. It takes the slow half of
// durable writes off the frame thread: flushing a file's
// bytes to the disk (fsync) and replacing a whole file atomically (temporary file, fsync, rename,
// fsync of the folder, as writeFileAtomically). The frame thread hands a job over through a queue
// and goes on; the thread does the jobs one at a time, in the order they were handed over. A
// replacement that still waits when a newer one of the same file comes is dropped: the last write
// wins, and an older content never lands after a newer one. Destroying the writer finishes every
// job first (shutdown flushes).
//
// What survives what: bytes the frame thread wrote into a file itself (an append) are in the
// kernel at once and survive a kill of the process; the writer's fsync makes them survive a loss
// of power as well. A replacement is on the disk, and survives either, once done() has reached
// its ticket (or flush() returned).
//
// Threads: every member is called on one thread (the frame thread); the jobs run on the writer's.
// A failure is kept for that thread to collect (takeFailures), which logs it. In a child made by
// fork() the thread does not exist: there every job runs at once on the calling thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DurableWriter {
  public:
    using Ticket = std::uint64_t;
    /// A job that could not be done: the text the submitter gave for its log line, and why.
    struct Failure {
        Ticket ticket = 0;
        std::filesystem::path path;
        std::string what;
        std::string error;
    };

    DurableWriter();
    ~DurableWriter();
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    /// Replaces the file's whole content atomically, off this thread. `what` starts the log line
    /// of a failure ("Stored settings could not be saved to ...").
    Ticket replace(std::filesystem::path path, std::string bytes, std::string what);
    /// Flushes to the disk what was written into the file behind `fd` so far. The descriptor is
    /// duplicated, so the caller may close its own at once.
    Ticket sync(int fd, std::filesystem::path path, std::string what);
    /// Waits until every job handed over so far is done.
    void flush();
    /// Every job whose ticket is at most this one is done (or was dropped for a newer replacement
    /// of its file).
    Ticket done() const;
    /// The ticket of the last job handed over (0 before the first).
    Ticket handedOver() const { return last_; }
    /// The failures since the last call, oldest first.
    std::vector<Failure> takeFailures();

  private:
    struct Job;
    struct State;
    Ticket submit(Job job);
    /// The state of this process: a child made by fork() leaves its parent's alone (its thread is
    /// not in the child, and its locks may be held) and works without a thread.
    State& state();

    std::unique_ptr<State> state_;
    Ticket last_ = 0;
};

}  // namespace engine
