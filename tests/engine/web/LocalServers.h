#pragma once
// Servers on 127.0.0.1 for the web tests: a cpp-httplib server, and a raw socket server that
// misbehaves in scripted ways (closes at once, never answers, trickles, breaks off, lies about
// lengths). Both pick a free port and stop by themselves when destroyed.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/web/Web.h"

namespace web_test {

class HttpServer {
  public:
    explicit HttpServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server);
        // One request per connection: stopping then never waits for an idle kept-alive client.
        server.set_keep_alive_max_count(1);
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop() that comes before the listening loop runs would be missed and the join would
        // hang; wait (at most 5 s) until it runs.
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpServer() {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

/// One accepted connection: `send` writes, `alive` turns false when the server is stopping.
struct Connection {
    int fd;
    const std::atomic<bool>& stopping;
    bool send(const std::string& bytes) const {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// Sleeps up to `ms`, waking early when the server stops; false when it stops.
    bool pause(int ms) const {
        for (int waited = 0; waited < ms; waited += 10) {
            if (stopping) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !stopping;
    }
    /// Reads the request head (until the blank line, at most 2 s).
    void readRequest() const {
        std::string head;
        char buf[1024];
        for (int i = 0; i < 200 && head.find("\r\n\r\n") == std::string::npos && !stopping; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, static_cast<std::size_t>(n));
        }
    }
};

class RawServer {
  public:
    using Behaviour = std::function<void(const Connection&)>;

    explicit RawServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~RawServer() {
        stopping_ = true;
        acceptor_.join();
        for (auto& t : workers_) t.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;

  private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            workers_.emplace_back([this, fd] {
                behaviour_(Connection{fd, stopping_});
                ::close(fd);
            });
        }
    }

    Behaviour behaviour_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

/// A port on 127.0.0.1 with nothing listening on it, the same for the whole program. Its socket is
/// bound and never listens, so a connection is refused at once; it stays open, so that no other
/// test's server, started in parallel, can take the port in the meantime (a port merely found
/// free could be).
inline int closedPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return static_cast<int>(ntohs(a.sin_port));
    }();
    return port;
}

/// Runs frames until the request is done or `seconds` of wall time have passed; a short sleep per
/// frame keeps the loop from spinning. Returns whether it finished.
inline bool runUntilDone(engine::Engine& e, const engine::WebRequest& r, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        e.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.isDone();
}

}  // namespace web_test
