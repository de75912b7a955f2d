#include "game/LevelFileIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaro {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool readAt(int fd, size_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What may stand before a root member's name or after its value.
bool separates(char c) {
    return c == '{' || c == ',' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

long long nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

bool LevelFileIndex::refresh(int fd, const Stamp& stamp, std::string& error) {
    if (!(indexed_ && stamp == stamp_)) {
        indexed_ = false;
        entries_.clear();
        damage_.clear();
        const auto size = static_cast<size_t>(stamp.size);
        if (size > LevelFile::kLimits.maxBytes) {
            damage_ = "the level file is " + std::to_string(size) + " bytes, more than the limit of " +
                      std::to_string(LevelFile::kLimits.maxBytes) + " bytes";
        } else {
            std::string text;
            errno = 0;
            if (!readAt(fd, 0, size, text)) {
                error = std::string("the level file cannot be read: ") +
                        (errno ? std::strerror(errno) : "it ended early");
                return false;
            }
            ++wholeReads_;
            std::unordered_map<std::string, LevelSpan> spans;
            if (LevelFile::Index(text, spans, damage_))
                for (auto& [key, span] : spans)
                    entries_[key] =
                        Entry{span, text.substr(span.keyOffset, span.valueOffset - span.keyOffset)};
        }
        stamp_ = stamp;
        indexed_ = true;
    }
    if (!damage_.empty()) {
        error = damage_;
        return false;
    }
    return true;
}

bool LevelFileIndex::entryText(const std::filesystem::path& file, const std::string& key, std::string& text,
                               bool& found, std::string& error) {
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        error = "the level file cannot be opened: " + std::string(std::strerror(errno));
        return false;
    }
    if (file != file_) indexed_ = false;
    file_ = file;
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!refresh(f.fd, stamp, error)) return false;
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            found = false;
            return true;
        }
        const Entry& e = it->second;
        // The bytes must still be the entry's name and value between the root's separators;
        // otherwise the file was rewritten in place without a change of size or time, and is
        // indexed again.
        std::string chunk;
        const size_t from = e.span.keyOffset - 1, to = e.span.valueEnd + 1;
        if (readAt(f.fd, from, to - from, chunk) && chunk.compare(1, e.keyToken.size(), e.keyToken) == 0 &&
            separates(chunk.front()) && separates(chunk.back())) {
            text = chunk.substr(e.span.valueOffset - from, e.span.valueEnd - e.span.valueOffset);
            found = true;
            return true;
        }
        indexed_ = false;
    }
    error = "the level file changed while it was read";
    return false;
}

LevelReading LevelFileIndex::Read(const std::filesystem::path& file, const std::string& key) {
    LevelReading r;
    std::string text, error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool found = false;
        const int reads = wholeReads_;
        if (!entryText(file, key, text, found, error)) break;
        if (!found) {
            error = "the level file has no entry \"" + key + "\"";
            break;
        }
        if (auto entry = LevelFile::ParseEntry(text, error)) return LevelFile::ReadEntry(*entry);
        // An entry of a checked file always parses, unless the file changed since it was checked.
        if (wholeReads_ != reads) break;
        indexed_ = false;
    }
    r.errors.push_back(error);
    return r;
}

}  // namespace tessaro
