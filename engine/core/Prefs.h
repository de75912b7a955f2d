#pragma once
// Stored settings: string keys with integer, float or text values kept in one JSON file in the
// persistent data folder. Saves are atomic and happen only when something changed; a damaged file
// is kept aside and the store starts empty. With a DurableWriter (the engine's) a save hands the
// new content to its thread and returns: the file on the disk then follows within milliseconds,
// never in part, the last save winning; onDisk() tells when it has.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class DurableWriter;
class Log;

class Prefs {
  public:
    using Value = std::variant<std::int64_t, double, std::string>;
    /// The kinds of value a key holds.
    enum class Kind { Integer, Float, Text };

    /// The longest text one key may hold, and the largest file read.
    static constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    /// Without a writer every save writes the file before it returns.
    Prefs(Log& log, std::filesystem::path file, DurableWriter* writer = nullptr);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// Reads the file. Missing: empty store. Damaged, too large or unreadable: logged, renamed aside
    /// (never overwritten) and the store starts empty. Temporary files that interrupted saves left
    /// beside the file are removed first.
    void load();
    /// Writes every key to the file atomically (temporary file, fsync, rename, fsync of the
    /// folder) when a value was set, changed or deleted since the last load or save; otherwise
    /// writes nothing. Returns false, with a log line, when the disk refuses; the old file then
    /// stays and the next save tries again. With a writer the write happens on its thread: a
    /// refusal is logged when the engine collects it (writeFailed) and the next save tries again.
    bool save();
    /// True when every value saved so far is in the file on the disk (the save acknowledged: it
    /// survives a kill of the process or a loss of power).
    bool onDisk() const;
    /// Waits until every save so far is in the file (the engine's writer finishes its jobs).
    void flush();
    /// The writer could not replace the file: logs why and lets the next save write again.
    void writeFailed(const std::string& error);

    bool hasKey(std::string_view key) const;
    /// A missing key, or one holding another kind of value (or a number out of the reader's
    /// range), gives the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, int value);
    /// A value that is not a finite number is refused with a log line (the file could not hold it).
    void setFloat(std::string_view key, float value);
    /// A text longer than kMaxValueBytes is refused with a log line; bytes that are not valid
    /// UTF-8 are replaced (U+FFFD), as the file holds them, so that this run and the next agree.
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    /// Declares the kind of value the game keeps under a key; tools and the automation driver
    /// refuse values of another kind for it.
    void declareKind(std::string key, Kind kind);
    /// The kind a key is expected to hold: the declared one, else the kind stored now; nothing for
    /// a key that is neither declared nor stored.
    std::optional<Kind> expectedKind(std::string_view key) const;
    /// "an integer", "a number", "a text".
    static const char* KindName(Kind kind);

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }
    /// Number of saves asked for (lets tests and tools see that a write was followed by a save).
    int saveCount() const { return saveCount_; }
    /// Number of times the file was written.
    int writeCount() const { return writeCount_; }
    /// True when a save would write the file.
    bool unsaved() const { return unsaved_; }

  private:
    void put(std::string_view key, Value value);

    Log& log_;
    std::filesystem::path file_;
    DurableWriter* writer_ = nullptr;  // not owned: the engine's, which outlives the store
    std::uint64_t lastTicket_ = 0;     // the writer's job of the latest save
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, Kind, std::less<>> declared_;
    int saveCount_ = 0;
    int writeCount_ = 0;
    bool unsaved_ = false;
};

}  // namespace engine
