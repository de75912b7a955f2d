#include "engine/core/Log.h"

#include "engine/core/JsonSafe.h"

#include <cstring>

namespace engine {

namespace {
constexpr size_t kMaxKeptLines = 200000;

/// The length of `text` cut to at most `max` bytes without splitting a UTF-8 sequence.
size_t cutAtCharacter(std::string_view text, size_t max) {
    if (text.size() <= max) return text.size();
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}
}  // namespace

std::string logSafe(std::string_view outside, std::size_t maxBytes) {
    const size_t keep = cutAtCharacter(outside, maxBytes);
    std::string out;
    out.reserve(keep + 32);
    char hex[5];
    for (size_t i = 0; i < keep; ++i) {
        const auto c = static_cast<unsigned char>(outside[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    if (keep < outside.size()) out += "... (" + std::to_string(outside.size()) + " bytes)";
    return out;
}

const char* logKindName(LogKind kind) {
    switch (kind) {
        case LogKind::Info:
            return "info";
        case LogKind::Warning:
            return "warning";
        case LogKind::Error:
            return "error";
        case LogKind::Exception:
            return "exception";
    }
    return "info";
}

Log::Log() = default;
Log::~Log() = default;

void Log::write(LogKind kind, std::string_view raw) {
    if (lines_.size() >= kMaxKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 10);
    // Lines often quote outside data; stored as valid UTF-8 they can go into any printed JSON.
    if (raw.size() > kMaxLineBytes) {
        const size_t keep = cutAtCharacter(raw, kMaxLineBytes);
        lines_.push_back({kind, JsonSafe::ValidUtf8(raw.substr(0, keep)) + "... (a line of " +
                                    std::to_string(raw.size()) + " bytes, cut)"});
    } else {
        lines_.push_back({kind, JsonSafe::ValidUtf8(raw)});
    }
    std::string_view text = lines_.back().text;
    if (echo_ && static_cast<int>(kind) >= static_cast<int>(echoFrom_))
        std::fprintf(stderr, "[%s] %.*s\n", logKindName(kind), static_cast<int>(text.size()), text.data());
    if (file_) {
        const std::uint64_t bytes = text.size() + std::strlen(logKindName(kind)) + 4;
        if (fileBytes_ > 0 && fileBytes_ + bytes > maxFileBytes_) rotate();
        if (file_) {
            std::fprintf(file_.get(), "[%s] %.*s\n", logKindName(kind), static_cast<int>(text.size()),
                         text.data());
            std::fflush(file_.get());
            fileBytes_ += bytes;
        }
    }
    if (inListener_) return;
    inListener_ = true;
    auto snapshot = listeners_;  // a listener may remove itself
    const LogEntry& entry = lines_.back();
    LogEntry copy = entry;
    for (auto& [id, fn] : snapshot) fn(copy);
    inListener_ = false;
}

int Log::addListener(Listener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Log::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

bool Log::openFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    filePath_ = path;
    maxFileBytes_ = maxBytes;
    file_.reset(std::fopen(path.c_str(), "a"));
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    fileBytes_ = ec ? 0 : size;
    return file_ != nullptr;
}

void Log::rotate() {
    file_.reset();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path one = filePath_, two = filePath_;
    one += ".1";
    two += ".2";
    fs::rename(one, two, ec);
    fs::rename(filePath_, one, ec);
    file_.reset(std::fopen(filePath_.c_str(), "a"));
    fileBytes_ = 0;
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
