#pragma once
// Configuration values left to the installation (hosts, keys, limits). Layers, later ones win:
// assets/settings.json, $XDG_CONFIG_HOME/tessaro/settings.json, a --settings file, TESSARO_<NAME>
// environment variables, and values set on the command line or by tests.
//
// The first layer that names a key fixes its kind (a switch, an integer, a number, a text, a list
// or an object); a later file or variable giving the key a value of another kind is refused with a
// log line naming the key and the kind it needs, and the earlier value stays.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Log;

class Config {
  public:
    /// The largest settings file read.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

    /// Refusals and values out of range are logged to `log` when given.
    explicit Config(Log* log = nullptr) : log_(log) {}

    /// Merges the members of a JSON object file. Returns false (and says why in `error`, starting
    /// with "settings file <file> ") when the file exists but cannot be read, is not valid JSON
    /// (with the byte, line and column), is over the limits or is not an object; a missing file is
    /// no error when `optional`. Members of the wrong kind are refused one by one with a log line.
    bool mergeFile(const std::filesystem::path& file, bool optional, std::string* error = nullptr);
    /// For every key known so far, a TESSARO_<KEY> variable (upper case) replaces its value, read
    /// as the key's kind; a variable that does not read as that kind is refused with a log line.
    void mergeEnvironment();
    /// Sets a value of any kind (command line, tests).
    void set(std::string_view key, nlohmann::json value);

    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    /// A number that is not a whole number within the range of the type gives the default.
    long long getInt(std::string_view key, long long def = 0) const;
    double getDouble(std::string_view key, double def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;
    /// A number from `min` to `max`; a value of another kind or out of the range gives the default,
    /// with one log line per key and value naming the key, the value and the range.
    long long getInt(std::string_view key, long long def, long long min, long long max) const;
    double getDouble(std::string_view key, double def, double min, double max) const;

    /// Keys whose values must never be logged or shown (api keys, secrets, passwords, tokens).
    static bool isSecret(std::string_view key);
    /// The values with secrets replaced by "***", for diagnostics.
    nlohmann::json redacted() const;

  private:
    std::optional<nlohmann::json> find(std::string_view key) const;
    // Takes the value unless the key already holds a value of another kind.
    void merge(const std::string& key, nlohmann::json value, const std::string& from);
    void warnOnce(std::string_view key, const nlohmann::json& value, const std::string& text) const;
    std::string shown(std::string_view key, const nlohmann::json& value) const;

    Log* log_ = nullptr;
    std::map<std::string, nlohmann::json, std::less<>> values_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
