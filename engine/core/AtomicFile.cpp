#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
std::string errnoText() {
    return std::strerror(errno);
}
}  // namespace

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::random_device rd;
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    {
        Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
        if (f.fd < 0) return fail("cannot create " + tmp.string() + ": " + errnoText());
        const char* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(f.fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                std::string why = "write failed: " + errnoText();
                ::unlink(tmp.c_str());
                return fail(why);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        if (::fsync(f.fd) != 0) {
            std::string why = "fsync failed: " + errnoText();
            ::unlink(tmp.c_str());
            return fail(why);
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = "rename failed: " + errnoText();
        ::unlink(tmp.c_str());
        return fail(why);
    }
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
    return true;
}

namespace {

// The process id of a temporary name of writeFileAtomically (<name>.tmp-<pid>-<number>), or 0.
pid_t temporaryOwner(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    long long pid = 0;
    unsigned long long number = 0;
    auto first = std::from_chars(p, end, pid);
    if (first.ec != std::errc() || first.ptr == p || first.ptr == end || *first.ptr != '-' || pid <= 0)
        return 0;
    auto second = std::from_chars(first.ptr + 1, end, number);
    if (second.ec != std::errc() || second.ptr == first.ptr + 1 || second.ptr != end) return 0;
    return pid > INT32_MAX ? 0 : static_cast<pid_t>(pid);
}

bool running(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

/// The owner of a temporary of any file: the part from the last ".tmp-" on, after a name.
pid_t anyTemporaryOwner(const std::string& name) {
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return 0;
    return temporaryOwner(name, name.substr(0, at + 5));
}

/// Removes the entry when it is a stale temporary of its owner; true when removed.
bool removeWhenStale(const fs::directory_entry& entry, pid_t owner) {
    constexpr auto kStaleAfter = std::chrono::minutes(10);
    if (owner == 0) return false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(entry.path(), ec))) return false;
    const auto written = fs::last_write_time(entry.path(), ec);
    const bool old = !ec && fs::file_time_type::clock::now() - written > kStaleAfter;
    if (running(owner) && !old) return false;
    return fs::remove(entry.path(), ec);
}

}  // namespace

int removeStaleTemporaries(const fs::path& path) {
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        removed += removeWhenStale(*it, temporaryOwner(it->path().filename().string(), prefix));
    return removed;
}

int removeStaleTemporariesBelow(const fs::path& dir) {
    std::error_code ec;
    int removed = 0;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        removed += removeWhenStale(*it, anyTemporaryOwner(it->path().filename().string()));
    return removed;
}

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

}  // namespace engine
