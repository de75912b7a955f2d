#include "engine/core/DurableWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <semaphore>
#include <thread>
#include <utility>

#include "engine/core/AtomicFile.h"

namespace engine {

struct DurableWriter::Job {
    enum class Kind { Replace, Sync };
    Kind kind = Kind::Replace;
    Ticket ticket = 0;
    std::filesystem::path path;
    std::string bytes;  // Replace: the new content
    int fd = -1;        // Sync: a duplicate of the caller's descriptor, closed when done
    std::string what;
};

struct DurableWriter::State {
    explicit State(bool threadedHere, Ticket doneBefore) : threaded(threadedHere), done(doneBefore) {}

    const pid_t pid = ::getpid();
    const bool threaded;
    std::mutex mutex;
    std::deque<Job> jobs;               // guarded by mutex
    std::vector<Failure> failures;      // guarded by mutex
    bool stop = false;                  // guarded by mutex
    std::counting_semaphore<> work{0};  // one release per job handed over, and one to stop
    std::atomic<Ticket> done;
    std::atomic<bool> failed{false};  // failures wait: lets the per-frame look skip the lock
    std::thread thread;

    /// Does a job; false with `error` set when it failed.
    static bool run(Job& job, std::string& error) {
        if (job.kind == Job::Kind::Replace) return writeFileAtomically(job.path, job.bytes, &error);
        const bool ok = ::fsync(job.fd) == 0;
        if (!ok) error = std::string("fsync failed: ") + std::strerror(errno);
        ::close(job.fd);
        job.fd = -1;
        return ok;
    }

    void finish(Job& job) {
        std::string error;
        if (!run(job, error)) {
            std::lock_guard lock(mutex);
            failures.push_back({job.ticket, job.path, job.what, error});
            failed.store(true);
        }
        done.store(job.ticket);
        done.notify_all();
    }

    void loop() {
        for (;;) {
            work.acquire();
            Job job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) {
                    if (stop) return;
                    continue;  // the release of a job that a newer replacement dropped
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            finish(job);
        }
    }
};

DurableWriter::DurableWriter() : state_(std::make_unique<State>(true, 0)) {}

DurableWriter::~DurableWriter() {
    State& s = state();
    if (!s.thread.joinable()) return;
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.work.release();
    s.thread.join();
}

DurableWriter::State& DurableWriter::state() {
    if (state_->pid != ::getpid()) {
        // A child made by fork(): the parent's thread and queue stay the parent's business. Their
        // state is left as it is (its locks may be held by a thread that is not in this process,
        // so it cannot even be destroyed) and this process writes without a thread.
        (void)state_.release();
        state_ = std::make_unique<State>(false, last_);
    }
    return *state_;
}

DurableWriter::Ticket DurableWriter::submit(Job job) {
    State& s = state();
    job.ticket = ++last_;
    if (!s.threaded) {
        s.finish(job);
        return job.ticket;
    }
    {
        std::lock_guard lock(s.mutex);
        if (job.kind == Job::Kind::Replace)
            std::erase_if(s.jobs,
                          [&](const Job& j) { return j.kind == Job::Kind::Replace && j.path == job.path; });
        s.jobs.push_back(std::move(job));
    }
    if (!s.thread.joinable()) s.thread = std::thread([&s] { s.loop(); });
    s.work.release();
    return last_;
}

DurableWriter::Ticket DurableWriter::replace(std::filesystem::path path, std::string bytes,
                                             std::string what) {
    Job job;
    job.kind = Job::Kind::Replace;
    job.path = std::move(path);
    job.bytes = std::move(bytes);
    job.what = std::move(what);
    return submit(std::move(job));
}

DurableWriter::Ticket DurableWriter::sync(int fd, std::filesystem::path path, std::string what) {
    Job job;
    job.kind = Job::Kind::Sync;
    job.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    job.path = std::move(path);
    job.what = std::move(what);
    if (job.fd < 0) {
        // No descriptor to hand over: flush here rather than not at all. Nothing is queued, so
        // the ticket is the last one handed over: done once the jobs before it are.
        if (::fsync(fd) != 0) {
            State& s = state();
            std::lock_guard lock(s.mutex);
            s.failures.push_back(
                {last_, job.path, job.what, std::string("fsync failed: ") + std::strerror(errno)});
            s.failed.store(true);
        }
        return last_;
    }
    return submit(std::move(job));
}

void DurableWriter::flush() {
    State& s = state();
    const Ticket target = last_;
    for (Ticket now = s.done.load(); now < target; now = s.done.load()) s.done.wait(now);
}

DurableWriter::Ticket DurableWriter::done() const {
    // A forked child that has not written yet still holds its parent's state: what the parent
    // handed over before the fork is the parent's to finish.
    if (state_->pid != ::getpid()) return last_;
    return state_->done.load();
}

std::vector<DurableWriter::Failure> DurableWriter::takeFailures() {
    // Called every frame: without a failure it costs one load (no lock, no system call).
    if (!state_->failed.load()) return {};
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.failed.store(false);
    return std::exchange(s.failures, {});
}

}  // namespace engine
