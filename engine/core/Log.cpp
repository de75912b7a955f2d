#include "engine/core/Log.h"

#include "engine/core/JsonSafe.h"

namespace engine {

namespace {
constexpr size_t kMaxKeptLines = 200000;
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
    lines_.push_back({kind, JsonSafe::ValidUtf8(raw)});
    std::string_view text = lines_.back().text;
    if (echo_ && static_cast<int>(kind) >= static_cast<int>(echoFrom_))
        std::fprintf(stderr, "[%s] %.*s\n", logKindName(kind), static_cast<int>(text.size()), text.data());
    if (file_) {
        std::fprintf(file_.get(), "[%s] %.*s\n", logKindName(kind), static_cast<int>(text.size()),
                     text.data());
        std::fflush(file_.get());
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

bool Log::openFile(const std::filesystem::path& path) {
    file_.reset(std::fopen(path.c_str(), "a"));
    return file_ != nullptr;
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
