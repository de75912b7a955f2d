#pragma once
// GuardedHttpServer: a cpp-httplib server that slow or hostile clients cannot wear down. Each
// connection carries one request. The request head must arrive within a time-out of its own, the
// whole request within another, and no read may wait longer than the idle time-out; a client that
// trickles bytes is cut off and answered 408. Connections are served by a fixed pool of workers
// with a bounded queue: past it, a connection is answered 503 at once instead of waiting without
// end. The listen backlog is raised above the library's 5.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace studio {

struct GuardOptions {
    std::chrono::milliseconds headerTimeout{10'000};   // request line and headers
    std::chrono::milliseconds requestTimeout{60'000};  // head and body together
    std::chrono::milliseconds idleTimeout{5'000};      // any single read or write
    unsigned workers = 32;
    unsigned queued = 64;  // connections waiting for a worker before new ones are refused
    int backlog = 128;
};

class GuardedHttpServer : public httplib::Server {
  public:
    explicit GuardedHttpServer(GuardOptions options);

    /// Binds 127.0.0.1 (port 0: any free port) with the raised backlog. The port, or -1 with the
    /// system's reason in `bindErrno` (EADDRINUSE: another server listens there).
    int bindLoopback(int port, int* bindErrno = nullptr);
    /// Where refusals and time-outs are told (one line each, from worker threads).
    void setEventLog(std::function<void(const std::string&)> log) { eventLog_ = std::move(log); }
    /// Told of every request answered (from worker threads); one cut off by a time-out is told
    /// through the event log instead, with the 408 it got.
    void setRequestLog(httplib::Logger log);

  private:
    bool process_and_close_socket(socket_t sock) override;
    void refuse(socket_t sock);
    void event(const std::string& line) const;
    bool timedOutOnThisThread() const;

    GuardOptions options_;
    std::function<void(const std::string&)> eventLog_;
    // The accept thread, while it hands a connection over to be refused (the pool is full).
    std::atomic<std::thread::id> refusingOn_{};
    // Each worker's current connection: whether a read of it has timed out.
    mutable std::mutex timeoutsMutex_;
    std::map<std::thread::id, const bool*> timeouts_;
};

}  // namespace studio
