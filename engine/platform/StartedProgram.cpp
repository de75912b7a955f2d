#include "engine/platform/StartedProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/platform/UrlOpener.h"

extern char** environ;

namespace engine {

namespace {
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

int statusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}
}  // namespace

std::optional<StartedProgram> StartedProgram::start(std::string_view program, const std::string& argument,
                                                    std::string* error) {
    auto fail = [&](std::string why) -> std::optional<StartedProgram> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string path = findProgram(program);
    if (path.empty()) return fail("program not found: " + std::string(program));
    if (argument.find('\0') != std::string::npos) return fail("the argument holds a NUL byte");

    // Everything the child touches is prepared before fork: after it only async-signal-safe calls
    // are made.
    std::string arg = argument;
    std::vector<char*> argv{path.data(), arg.data(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe failed: ") + std::strerror(errno));
    Fd readEnd{fds[0]};
    Fd writeEnd{fds[1]};

    const pid_t child = ::fork();
    if (child < 0) return fail(std::string("fork failed: ") + std::strerror(errno));
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            if (devNull != STDIN_FILENO) ::close(devNull);
        }
        ::execve(argv[0], argv.data(), environ);
        const int e = errno;
        [[maybe_unused]] auto n = ::write(fds[1], &e, sizeof e);
        ::_exit(127);
    }
    writeEnd.reset();
    // The pipe closes without data once execve succeeded (close-on-exec); otherwise it carries
    // errno, and the child ends at once.
    int childErrno = 0;
    ssize_t n = 0;
    do {
        n = ::read(readEnd.fd, &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return fail("cannot run " + path + ": " + std::strerror(childErrno));
    }
    return StartedProgram(child);
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
    if (this != &other) {
        poll();
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
    }
    return *this;
}

StartedProgram::~StartedProgram() {
    poll();
}

std::optional<int> StartedProgram::poll() {
    if (status_ || pid_ <= 0) return status_;
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_)
        status_ = statusCode(status);
    else if (got < 0)
        status_ = 0;  // already reaped elsewhere (ECHILD): its status is not ours to know
    return status_;
}

}  // namespace engine
