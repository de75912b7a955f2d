#include "GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace studio {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// A fixed number of workers and a bounded queue. A job that finds the queue full is handed to
/// `refuse` on the calling (accepting) thread instead of waiting.
class BoundedPool : public httplib::TaskQueue {
  public:
    BoundedPool(unsigned workers, unsigned queued, std::function<void(std::function<void()>)> refuse)
        : queued_(queued), refuse_(std::move(refuse)) {
        for (unsigned i = 0; i < std::max(1u, workers); ++i) threads_.emplace_back([this] { work(); });
    }
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() < queued_) {
                jobs_.push_back(std::move(job));
                wake_.notify_one();
                return;
            }
        }
        refuse_(std::move(job));
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;  // stopping, and every accepted connection served
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    const unsigned queued_;
    std::function<void(std::function<void()>)> refuse_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

/// The socket of one connection as the library's stream, with the time-outs: the head by its
/// deadline, the whole request by another, every read and write within the idle time-out; all of
/// them end early when the server stops.
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, const GuardOptions& o, const std::atomic<socket_t>& listener)
        : fd_(fd),
          headDeadline_(Clock::now() + o.headerTimeout),
          requestDeadline_(Clock::now() + o.requestTimeout),
          idle_(o.idleTimeout),
          listener_(listener) {}

    bool is_readable() const override { return have_ < got_ || wait(POLLIN, readDeadline()); }
    bool is_writable() const override { return !timedOut_ && wait(POLLOUT, Clock::now() + idle_); }

    ssize_t read(char* ptr, size_t size) override {
        if (have_ == got_) {
            if (!wait(POLLIN, readDeadline())) {
                timedOut_ = true;
                return -1;
            }
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
            if (n <= 0) return n;
            noteHead(static_cast<size_t>(n));
            have_ = 0;
            got_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, got_ - have_);
        std::copy_n(buffer_.data() + have_, n, ptr);
        have_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (timedOut_) return -1;  // the answer to a timed-out request is the 408, sent after
        size_t sent = 0;
        while (sent < size) {
            if (!wait(POLLOUT, Clock::now() + idle_)) return -1;
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) return -1;
            sent += static_cast<size_t>(n);
        }
        wrote_ = true;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return fd_; }

    bool timedOut() const { return timedOut_; }
    const bool& timedOutFlag() const { return timedOut_; }
    bool wroteAnything() const { return wrote_; }
    bool headComplete() const { return headComplete_; }

  private:
    Clock::time_point readDeadline() const {
        const auto whole = headComplete_ ? requestDeadline_ : std::min(headDeadline_, requestDeadline_);
        return std::min(whole, Clock::now() + idle_);
    }

    /// Polls in short slices until ready, the deadline or the server's stop.
    bool wait(short events, Clock::time_point deadline) const {
        for (;;) {
            if (listener_ == INVALID_SOCKET) return false;
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, events, 0};
            const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
            if (rc > 0) return true;
            if (rc < 0 && errno != EINTR) return false;
        }
    }

    // The head ends at the first empty line; the bytes are looked at as they arrive.
    void noteHead(size_t n) {
        for (size_t i = 0; i < n && !headComplete_; ++i) {
            const char c = buffer_[i];
            tail_ = (tail_ << 8) | static_cast<unsigned char>(c);
            if ((tail_ & 0xffffffffu) == 0x0d0a0d0au || (tail_ & 0xffffu) == 0x0a0au) headComplete_ = true;
        }
    }

    template <class Fn>
    void address(Fn fn, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        ip.clear();
        port = 0;
        if (fn(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    int fd_;
    Clock::time_point headDeadline_, requestDeadline_;
    milliseconds idle_;
    const std::atomic<socket_t>& listener_;
    std::array<char, 4096> buffer_{};
    size_t have_ = 0, got_ = 0;
    std::uint32_t tail_ = 0;
    bool headComplete_ = false;
    bool timedOut_ = false;
    bool wrote_ = false;
};

void sendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string plainResponse(int status, const char* reason, const std::string& text) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
           std::to_string(text.size()) + "\r\n\r\n" + text;
}

/// Closes after the answer has had its chance to arrive: the sending side first, then what the
/// client still sends is read and dropped for a moment (at most 1 s and 1 MiB), so that unread
/// request bytes do not make the system reset the connection under the answer.
void closeGently(int fd) {
    ::shutdown(fd, SHUT_WR);
    const auto end = Clock::now() + milliseconds(1000);
    std::array<char, 16384> sink;
    size_t dropped = 0;
    while (Clock::now() < end && dropped < (1u << 20)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
        if (n <= 0) break;
        dropped += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

GuardedHttpServer::GuardedHttpServer(GuardOptions options) : options_(options) {
    set_keep_alive_max_count(1);
    // The library's default also sets SO_REUSEPORT, with which a second server binds the same port
    // and takes part of its connections. SO_REUSEADDR alone still allows a restart while old
    // connections linger, and a port in use is refused.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    new_task_queue = [this] {
        // The library takes ownership of the queue it is handed.
        return new BoundedPool(options_.workers, options_.queued, [this](std::function<void()> job) {
            refusingOn_ = std::this_thread::get_id();
            job();  // runs process_and_close_socket, which sees the mark and refuses
            refusingOn_ = std::thread::id{};
        });
    };
}

int GuardedHttpServer::bindLoopback(int port, int* bindErrno) {
    int bound = port;
    errno = 0;
    if (port == 0) {
        bound = bind_to_any_port("127.0.0.1");
        if (bound <= 0) bound = -1;
    } else if (!bind_to_port("127.0.0.1", port)) {
        bound = -1;
    }
    if (bound < 0) {
        if (bindErrno) *bindErrno = errno;
        return -1;
    }
    // The library listens with a backlog of 5; listening again on the bound socket raises it.
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, options_.backlog);
    return bound;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    if (refusingOn_.load() == std::this_thread::get_id()) {
        refuse(sock);
        return false;
    }
    DeadlineStream stream(sock, options_, svr_sock_);
    {
        std::lock_guard lock(timeoutsMutex_);
        timeouts_[std::this_thread::get_id()] = &stream.timedOutFlag();
    }
    bool closed = false;
    const bool served = process_request(stream, /*close_connection=*/true, closed, nullptr);
    {
        std::lock_guard lock(timeoutsMutex_);
        timeouts_.erase(std::this_thread::get_id());
    }
    if (stream.timedOut() && !stream.wroteAnything()) {
        sendAll(sock, plainResponse(408, "Request Timeout", "the request did not arrive in time\n"));
        event(stream.headComplete() ? "a request's body did not arrive in time: 408"
                                    : "a request's head did not arrive in time: 408");
    }
    closeGently(sock);
    return served;
}

void GuardedHttpServer::refuse(socket_t sock) {
    sendAll(sock, plainResponse(503, "Service Unavailable", "the server is busy; try again shortly\n"));
    event("refused a connection: " + std::to_string(options_.queued) + " already wait for a worker: 503");
    ::close(sock);
}

void GuardedHttpServer::setRequestLog(httplib::Logger log) {
    set_logger([this, log = std::move(log)](const httplib::Request& req, const httplib::Response& res) {
        if (!timedOutOnThisThread()) log(req, res);
    });
}

bool GuardedHttpServer::timedOutOnThisThread() const {
    std::lock_guard lock(timeoutsMutex_);
    const auto it = timeouts_.find(std::this_thread::get_id());
    return it != timeouts_.end() && *it->second;
}

void GuardedHttpServer::event(const std::string& line) const {
    if (eventLog_) eventLog_(line);
}

}  // namespace studio
