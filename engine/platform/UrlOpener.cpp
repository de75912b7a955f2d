#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/web/Address.h"

extern char** environ;

namespace engine {

bool isOpenableAddress(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return false;
    const std::string scheme = addressScheme(address);
    const std::string_view rest = address.substr(scheme.size());
    if (scheme == "http" || scheme == "https" || scheme == "market")
        return rest.substr(0, 3) == "://" && rest.size() > 3;
    if (scheme == "mailto") return rest.size() > 1;
    return false;
}

std::string findProgram(std::string_view program) {
    if (program.empty()) return {};
    const std::string name(program);
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view entry = dirs.substr(0, colon);
        const std::string dir =
            entry.empty() ? std::string(1, '.') : std::string(entry);  // "" is the current folder
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        std::string candidate;
        candidate.reserve(dir.size() + 1 + name.size());
        candidate.append(dir).append(1, '/').append(name);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};
}  // namespace

bool startDetached(std::string_view program, const std::string& argument, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::string path = findProgram(program);
    if (path.empty()) return fail("program not found: " + std::string(program));
    if (argument.find('\0') != std::string::npos) return fail("the argument holds a NUL byte");

    // Everything the children touch is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::string arg = argument;
    std::vector<char*> argv{path.data(), arg.data(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe failed: ") + std::strerror(errno));
    Fd readEnd{fds[0]};
    Fd writeEnd{fds[1]};

    const pid_t child = ::fork();
    if (child < 0) return fail(std::string("fork failed: ") + std::strerror(errno));
    if (child == 0) {
        // Intermediate child: forks the opener and leaves at once, so the opener is adopted by
        // init and never becomes our zombie.
        ::close(fds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int e = errno;
            [[maybe_unused]] auto n = ::write(fds[1], &e, sizeof e);
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);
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
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without data when execve succeeded (close-on-exec); otherwise it carries errno.
    int childErrno = 0;
    ssize_t n = 0;
    do {
        n = ::read(readEnd.fd, &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childErrno))
        return fail("cannot run " + path + ": " + std::strerror(childErrno));
    return true;
}

}  // namespace engine
