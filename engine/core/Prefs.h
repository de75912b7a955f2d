#pragma once
// Stored settings: string keys with integer, float or text values kept in one JSON file in the
// persistent data folder. Saves are atomic; a damaged file is kept aside and the store starts empty.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Log;

class Prefs {
  public:
    using Value = std::variant<std::int64_t, double, std::string>;

    Prefs(Log& log, std::filesystem::path file);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// Reads the file. Missing: empty store. Damaged or unreadable: logged, renamed aside
    /// (never overwritten) and the store starts empty.
    void load();
    /// Writes every key to the file atomically (temporary file, fsync, rename, fsync of the
    /// folder). Returns false, with a log line, when the disk refuses; the old file then stays.
    bool save();

    bool hasKey(std::string_view key) const;
    /// A missing key, or one holding another kind of value, gives the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }
    /// Number of saves done (lets tests and tools see that a write was followed by a save).
    int saveCount() const { return saveCount_; }

  private:
    Log& log_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    int saveCount_ = 0;
};

}  // namespace engine
