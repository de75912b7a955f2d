#include "GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace studio {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// The library's task queue, used only to hand each accepted connection over at once on the
/// accepting thread (to the watcher, which never blocks it).
class HandOver : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override {}
};

/// The socket of one connection as the library's stream, with the time-outs: the head by its
/// deadline, the whole request by another, every read and write within the idle time-out; all of
/// them end early when the server stops.
class DeadlineStream : public httplib::Stream {
  public:
    /// `gathered`: the bytes that arrived before a worker took the connection (read first);
    /// the deadlines count from `arrived`.
    DeadlineStream(int fd, const GuardOptions& o, const std::atomic<socket_t>& listener, std::string gathered,
                   Clock::time_point arrived)
        : fd_(fd),
          headDeadline_(arrived + o.headerTimeout),
          requestDeadline_(arrived + o.requestTimeout),
          idle_(o.idleTimeout),
          listener_(listener),
          gathered_(std::move(gathered)) {
        noteHead(gathered_.data(), gathered_.size());
    }

    bool is_readable() const override {
        return gatheredAt_ < gathered_.size() || have_ < got_ || wait(POLLIN, readDeadline());
    }
    bool is_writable() const override { return !timedOut_ && wait(POLLOUT, Clock::now() + idle_); }

    ssize_t read(char* ptr, size_t size) override {
        if (gatheredAt_ < gathered_.size()) {
            const size_t n = std::min(size, gathered_.size() - gatheredAt_);
            std::copy_n(gathered_.data() + gatheredAt_, n, ptr);
            gatheredAt_ += n;
            return static_cast<ssize_t>(n);
        }
        if (have_ == got_) {
            if (!wait(POLLIN, readDeadline())) {
                timedOut_ = true;
                return -1;
            }
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
            if (n <= 0) return n;
            noteHead(buffer_.data(), static_cast<size_t>(n));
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
    void noteHead(const char* bytes, size_t n) {
        for (size_t i = 0; i < n && !headComplete_; ++i) {
            const char c = bytes[i];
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
    std::string gathered_;
    size_t gatheredAt_ = 0;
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

/// Where a chunked body ends: scans from `at` (kept between calls, so that a body trickled in is
/// looked at once). 1: it ended, 0: more is needed, -1: it is malformed (the library answers it).
int scanChunks(const std::string& bytes, size_t& at, bool& inTrailers) {
    for (;;) {
        const size_t eol = bytes.find("\r\n", at);
        if (eol == std::string::npos) return bytes.size() - at > 4096 ? -1 : 0;
        if (inTrailers) {
            if (eol == at) return 1;
            at = eol + 2;
            continue;
        }
        std::uint64_t size = 0;
        size_t i = at;
        for (; i < eol && std::isxdigit(static_cast<unsigned char>(bytes[i])); ++i) {
            if (size >> 56) return -1;
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[i])));
            size = size * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        if (i == at) return -1;
        if (size == 0) {
            inTrailers = true;
            at = eol + 2;
            continue;
        }
        if (bytes.size() - (eol + 2) < size + 2) return 0;
        at = eol + 2 + static_cast<size_t>(size) + 2;
    }
}

/// The value of a header in a request head (names compared without case), or nothing.
std::optional<std::string> headerValue(std::string_view head, std::string_view name) {
    size_t line = head.find('\n');
    while (line != std::string_view::npos && line + 1 < head.size()) {
        const size_t start = line + 1;
        line = head.find('\n', start);
        const std::string_view text =
            head.substr(start, (line == std::string_view::npos ? head.size() : line) - start);
        const size_t colon = text.find(':');
        if (colon != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < colon && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        std::string_view value = text.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

bool containsWithoutCase(std::string text, std::string_view word) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

}  // namespace

/// A connection whose request has arrived (or that a worker must take as it is).
struct GuardedHttpServer::Arrival {
    int fd = -1;
    std::string bytes;
    Clock::time_point arrived;
};

/// The watcher thread that gathers arriving requests, and the workers that serve them.
class GuardedHttpServer::Gatherer {
  public:
    explicit Gatherer(GuardedHttpServer& server) : server_(server), options_(server.options_) {
        wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        watcher_ = std::thread([this] { watch(); });
        for (unsigned i = 0; i < std::max(1u, options_.workers); ++i)
            workers_.emplace_back([this] { work(); });
    }
    ~Gatherer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        poke();
        jobsReady_.notify_all();
        watcher_.join();
        for (auto& t : workers_) t.join();
        std::lock_guard lock(mutex_);
        for (int fd : incoming_) ::close(fd);
        for (auto& a : jobs_) ::close(a.fd);
        if (wake_ >= 0) ::close(wake_);
    }
    Gatherer(const Gatherer&) = delete;
    Gatherer& operator=(const Gatherer&) = delete;

    /// From the accepting thread: never blocks.
    void add(int fd) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(fd);
        }
        poke();
    }

  private:
    struct Pending {
        int fd = -1;
        Clock::time_point arrived, lastRead;
        std::string bytes;
        size_t headEnd = std::string::npos;  // where the body starts
        enum class Body { Unknown, None, Length, Chunked } body = Body::Unknown;
        std::uint64_t length = 0;
        size_t chunkAt = 0;
        bool inTrailers = false;
        bool closing = false;  // answered; what the client still sends is dropped for a moment
        Clock::time_point closeBy;
    };

    void poke() const {
        const std::uint64_t one = 1;
        // A full counter needs no more: the watcher is woken by it anyway.
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) return;
    }

    void watch() {
        std::vector<Pending> pending;
        std::vector<pollfd> polls;
        for (;;) {
            std::vector<int> added;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                added.swap(incoming_);
            }
            const auto now = Clock::now();
            for (int fd : added) {
                const size_t arriving = static_cast<size_t>(std::count_if(
                    pending.begin(), pending.end(), [](const Pending& p) { return !p.closing; }));
                if (arriving >= options_.arriving) {
                    server_.refuse(fd, "refused a connection: " + std::to_string(options_.arriving) +
                                           " requests already arriving: 503");
                    continue;
                }
                Pending p;
                p.fd = fd;
                p.arrived = p.lastRead = now;
                pending.push_back(std::move(p));
            }
            // The server stopped: nothing more is gathered.
            if (server_.svr_sock_ == INVALID_SOCKET && !pending.empty() && !server_.is_running()) {
                for (auto& p : pending) ::close(p.fd);
                pending.clear();
            }
            polls.assign(1, pollfd{wake_, POLLIN, 0});
            Clock::time_point next = now + milliseconds(500);
            for (const auto& p : pending) {
                polls.push_back(pollfd{p.fd, POLLIN, 0});
                next = std::min(next, deadline(p));
            }
            const auto waitMs = std::chrono::duration_cast<milliseconds>(next - now).count();
            ::poll(polls.data(), polls.size(), static_cast<int>(std::clamp<long long>(waitMs + 1, 0, 500)));
            if (polls[0].revents & POLLIN) {
                std::uint64_t count = 0;
                if (::read(wake_, &count, sizeof count) < 0) count = 0;  // read only to clear it
            }
            std::vector<Pending> keep;
            keep.reserve(pending.size());
            for (size_t i = 0; i < pending.size(); ++i) {
                Pending& p = pending[i];
                if (polls[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    if (!receive(p)) {
                        closeNow(p);
                        continue;
                    }
                    if (!p.closing && arrived(p)) {
                        handOver(p);
                        continue;
                    }
                }
                if (Clock::now() >= deadline(p)) {
                    if (p.closing) {
                        closeNow(p);
                        continue;
                    }
                    timeOut(p);
                }
                keep.push_back(std::move(p));
            }
            pending.swap(keep);
        }
        for (auto& p : pending) closeNow(p);
    }

    Clock::time_point deadline(const Pending& p) const {
        if (p.closing) return p.closeBy;
        const auto whole = p.headEnd == std::string::npos ? std::min(p.arrived + options_.headerTimeout,
                                                                     p.arrived + options_.requestTimeout)
                                                          : p.arrived + options_.requestTimeout;
        return std::min(whole, p.lastRead + options_.idleTimeout);
    }

    /// Reads what is there; false when the client has gone.
    bool receive(Pending& p) {
        char buf[16384];
        const ssize_t n = ::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (p.closing) return true;  // dropped
        p.bytes.append(buf, static_cast<size_t>(n));
        gathered_ += static_cast<size_t>(n);
        p.lastRead = Clock::now();
        return true;
    }

    /// Whether a worker takes the connection now: the request is whole, or it cannot be gathered
    /// (too large, malformed, or waiting for "100 Continue").
    bool arrived(Pending& p) {
        if (p.headEnd == std::string::npos) {
            size_t end = p.bytes.find("\r\n\r\n");
            if (end != std::string::npos) {
                p.headEnd = end + 4;
            } else if ((end = p.bytes.find("\n\n")) != std::string::npos) {
                p.headEnd = end + 2;
            } else {
                return p.bytes.size() > kMaxHead;  // the library answers a head this long
            }
            const std::string_view head(p.bytes.data(), p.headEnd);
            if (server_.gatherBody_) {
                const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
                const size_t space = line.find(' ');
                const std::string_view method = line.substr(0, space);
                std::string_view target =
                    space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
                target = target.substr(0, target.find_first_of(" ?"));
                if (!server_.gatherBody_(method, target)) return true;
            }
            const auto expect = headerValue(head, "Expect");
            const auto encoding = headerValue(head, "Transfer-Encoding");
            const auto length = headerValue(head, "Content-Length");
            if (expect && containsWithoutCase(*expect, "100-continue")) return true;
            if (encoding && containsWithoutCase(*encoding, "chunked")) {
                p.body = Pending::Body::Chunked;
                p.chunkAt = p.headEnd;
            } else if (length) {
                char* stop = nullptr;
                errno = 0;
                const unsigned long long n = std::strtoull(length->c_str(), &stop, 10);
                if (length->empty() || *stop != '\0' || errno == ERANGE || (*length)[0] == '-' ||
                    n > options_.gatherBytes)
                    return true;  // refused by the server at once, or read by a worker
                p.body = Pending::Body::Length;
                p.length = n;
            } else {
                p.body = Pending::Body::None;
            }
        }
        const size_t body = p.bytes.size() - p.headEnd;
        if (body > options_.gatherBytes || gathered_ > options_.gatherTotalBytes) return true;
        switch (p.body) {
            case Pending::Body::None:
            case Pending::Body::Unknown:
                return true;
            case Pending::Body::Length:
                return body >= p.length;
            case Pending::Body::Chunked:
                return scanChunks(p.bytes, p.chunkAt, p.inTrailers) != 0;
        }
        return true;
    }

    void handOver(Pending& p) {
        gathered_ -= p.bytes.size();
        Arrival a{p.fd, std::move(p.bytes), p.arrived};
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() < options_.queued) {
                jobs_.push_back(std::move(a));
                jobsReady_.notify_one();
                return;
            }
        }
        server_.refuse(a.fd, "refused a connection: " + std::to_string(options_.queued) +
                                 " already wait for a worker: 503");
    }

    void timeOut(Pending& p) {
        sendAll(p.fd, plainResponse(408, "Request Timeout", "the request did not arrive in time\n"));
        server_.event(p.headEnd == std::string::npos ? "a request's head did not arrive in time: 408"
                                                     : "a request's body did not arrive in time: 408");
        // Closed after the client has had its moment to read the answer, as a worker does.
        ::shutdown(p.fd, SHUT_WR);
        gathered_ -= p.bytes.size();
        p.bytes.clear();
        p.bytes.shrink_to_fit();
        p.closing = true;
        p.closeBy = Clock::now() + milliseconds(1000);
    }

    void closeNow(Pending& p) {
        gathered_ -= p.bytes.size();
        ::close(p.fd);
    }

    void work() {
        for (;;) {
            Arrival a;
            {
                std::unique_lock lock(mutex_);
                jobsReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                a = std::move(jobs_.front());
                jobs_.pop_front();
            }
            server_.serve(std::move(a));
        }
    }

    static constexpr size_t kMaxHead = 64u << 10;

    GuardedHttpServer& server_;
    const GuardOptions& options_;
    int wake_ = -1;
    size_t gathered_ = 0;  // body and head bytes held by the watcher (its thread only)
    std::mutex mutex_;
    std::condition_variable jobsReady_;
    std::vector<int> incoming_;
    std::deque<Arrival> jobs_;
    bool stopping_ = false;
    std::thread watcher_;
    std::vector<std::thread> workers_;
};

GuardedHttpServer::GuardedHttpServer(GuardOptions options) : options_(options) {
    set_keep_alive_max_count(1);
    // The library's default also sets SO_REUSEPORT, with which a second server binds the same port
    // and takes part of its connections. SO_REUSEADDR alone still allows a restart while old
    // connections linger, and a port in use is refused.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    new_task_queue = [] { return new HandOver(); };  // the library takes ownership of it
    gatherer_ = std::make_unique<Gatherer>(*this);
}

GuardedHttpServer::~GuardedHttpServer() {
    stop();
    gatherer_.reset();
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

void GuardedHttpServer::drain() {
    gatherer_.reset();
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    if (gatherer_)
        gatherer_->add(sock);
    else
        ::close(sock);  // drained: no longer serving
    return true;
}

void GuardedHttpServer::serve(Arrival arrival) {
    const int sock = arrival.fd;
    DeadlineStream stream(sock, options_, svr_sock_, std::move(arrival.bytes), arrival.arrived);
    {
        std::lock_guard lock(timeoutsMutex_);
        timeouts_[std::this_thread::get_id()] = &stream.timedOutFlag();
    }
    bool closed = false;
    process_request(stream, /*close_connection=*/true, closed, nullptr);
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
}

void GuardedHttpServer::refuse(socket_t sock, const std::string& why) {
    sendAll(sock, plainResponse(503, "Service Unavailable", "the server is busy; try again shortly\n"));
    event(why);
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
