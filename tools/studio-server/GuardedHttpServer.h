#pragma once
// GuardedHttpServer: a cpp-httplib server that slow or hostile clients cannot wear down. Each
// connection carries one request. A request is gathered by one watcher thread that waits on every
// arriving connection at once (poll), head and body, so that clients that trickle their bytes hold
// no worker: only a request that has arrived whole (or one too large to gather, or one that asks
// for "100 Continue") goes to one of a fixed pool of workers. The head must arrive within a
// time-out of its own, the whole request within another, and no read may wait longer than the
// idle time-out; a client that trickles past them is answered 408 and cut off. Past the bound of
// arriving connections, or of requests waiting for a worker, a connection is answered 503 at once
// instead of waiting without end. The listen backlog is raised above the library's 5.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace studio {

struct GuardOptions {
    std::chrono::milliseconds headerTimeout{10'000};   // request line and headers
    std::chrono::milliseconds requestTimeout{60'000};  // head and body together
    std::chrono::milliseconds idleTimeout{5'000};      // any single read or write
    unsigned workers = 32;
    unsigned queued = 64;      // arrived requests waiting for a worker before new ones are refused
    unsigned arriving = 4096;  // connections whose request is still arriving before new ones are refused
    std::size_t gatherBytes = 16u << 20;        // the largest body gathered before a worker takes it
    std::size_t gatherTotalBytes = 256u << 20;  // all bodies being gathered together
    int backlog = 128;
};

class GuardedHttpServer : public httplib::Server {
  public:
    explicit GuardedHttpServer(GuardOptions options);
    ~GuardedHttpServer() override;
    GuardedHttpServer(const GuardedHttpServer&) = delete;
    GuardedHttpServer& operator=(const GuardedHttpServer&) = delete;

    /// Binds 127.0.0.1 (port 0: any free port) with the raised backlog. The port, or -1 with the
    /// system's reason in `bindErrno` (EADDRINUSE: another server listens there).
    int bindLoopback(int port, int* bindErrno = nullptr);
    /// Which requests have their body gathered before a worker takes them (by method and the
    /// request line's path, before any '?'); the others go to a worker once their head has
    /// arrived, so that a refusal that needs no body is given before one is sent. Set before
    /// serving; without it every body is gathered.
    void setGatherBody(std::function<bool(std::string_view method, std::string_view path)> gather) {
        gatherBody_ = std::move(gather);
    }
    /// Ends the watcher and the workers once the server has stopped listening, after the
    /// requests already taken are answered; the handlers are not called afterwards.
    void drain();
    /// Where refusals and time-outs are told (one line each, from the server's threads).
    void setEventLog(std::function<void(const std::string&)> log) { eventLog_ = std::move(log); }
    /// Told of every request answered (from worker threads); one cut off by a time-out is told
    /// through the event log instead, with the 408 it got.
    void setRequestLog(httplib::Logger log);

  private:
    struct Arrival;
    class Gatherer;

    // Called by the library's accepting thread: the connection goes to the watcher.
    bool process_and_close_socket(socket_t sock) override;
    void serve(Arrival arrival);
    void refuse(socket_t sock, const std::string& why);
    void event(const std::string& line) const;
    bool timedOutOnThisThread() const;

    GuardOptions options_;
    std::function<void(const std::string&)> eventLog_;
    std::function<bool(std::string_view, std::string_view)> gatherBody_;
    // Each worker's current connection: whether a read of it has timed out.
    mutable std::mutex timeoutsMutex_;
    std::map<std::thread::id, const bool*> timeouts_;
    std::unique_ptr<Gatherer> gatherer_;  // last: its threads stop before the rest goes
};

}  // namespace studio
