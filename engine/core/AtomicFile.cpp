#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
