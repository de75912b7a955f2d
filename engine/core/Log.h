#pragma once
// The engine log: plain lines of four kinds, echoed to stderr and a log file, with listeners.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogKind { Info, Warning, Error, Exception };

const char* logKindName(LogKind kind);

/// Outside text (addresses, server answers, file contents, names from a download) as a log line
/// may quote it: backslashes and control bytes written as \xNN, so that it cannot break or forge
/// a line, and cut after `maxBytes` (at a character's start) with the size it had, so that a huge
/// field costs a bounded line.
std::string logSafe(std::string_view outside, std::size_t maxBytes = 256);

struct LogEntry {
    LogKind kind = LogKind::Info;
    std::string text;
};

/// Collects the run's log lines. Main thread only.
class Log {
  public:
    using Listener = std::function<void(const LogEntry&)>;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// Adds a line; bytes that are not valid UTF-8 are replaced by U+FFFD.
    void write(LogKind kind, std::string_view text);
    void info(std::string_view text) { write(LogKind::Info, text); }
    void warning(std::string_view text) { write(LogKind::Warning, text); }
    void error(std::string_view text) { write(LogKind::Error, text); }
    void exception(std::string_view text) { write(LogKind::Exception, text); }

    /// Adds a listener and returns its id for removeListener. A listener that logs does not
    /// re-enter the listeners.
    int addListener(Listener listener);
    void removeListener(int id);

    /// Appends the lines to this file from now on (the folder must exist). Once it would grow past
    /// `maxBytes` it is rotated: NAME becomes NAME.1, NAME.1 becomes NAME.2, and the oldest goes,
    /// so that the last two files are kept beside the current one. Returns false when the file
    /// cannot be opened; the log then keeps going without it.
    bool openFile(const std::filesystem::path& path, std::uint64_t maxBytes = kDefaultFileBytes);
    static constexpr std::uint64_t kDefaultFileBytes = 4u << 20;
    /// A line longer than this is cut (with its size noted): a backstop behind logSafe.
    static constexpr std::size_t kMaxLineBytes = 16u << 10;
    void setEcho(bool toStderr) { echo_ = toStderr; }
    /// The least kind echoed to stderr (the file and the listeners see every line). A player's
    /// terminal shows warnings and worse; a verbose run shows everything.
    void setEchoFrom(LogKind least) { echoFrom_ = least; }
    LogKind echoFrom() const { return echoFrom_; }

    /// Every line written during this run, oldest first (capped; the oldest go first).
    const std::vector<LogEntry>& lines() const { return lines_; }
    /// True when some line of the run contains the text.
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const {
            if (f) std::fclose(f);
        }
    };
    std::vector<LogEntry> lines_;
    std::vector<std::pair<int, Listener>> listeners_;
    void rotate();

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::filesystem::path filePath_;
    std::uint64_t fileBytes_ = 0, maxFileBytes_ = kDefaultFileBytes;
    int nextListener_ = 1;
    bool echo_ = true;
    LogKind echoFrom_ = LogKind::Info;
    bool inListener_ = false;
};

}  // namespace engine
