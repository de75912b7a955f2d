#pragma once
// Configuration values left to the installation (hosts, keys, limits). Layers, later ones win:
// assets/settings.json, $XDG_CONFIG_HOME/tessaro/settings.json, a --settings file, TESSARO_<NAME>
// environment variables, and values set on the command line or by tests.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;

class Config {
  public:
    Config() = default;

    /// Merges the members of a JSON object file. Returns false (and says why in `error`) when the
    /// file exists but is not a JSON object; a missing file is no error when `optional`.
    bool mergeFile(const std::filesystem::path& file, bool optional, std::string* error = nullptr);
    /// For every key known so far, a TESSARO_<KEY> variable (upper case) replaces its value.
    void mergeEnvironment();
    void set(std::string_view key, nlohmann::json value);

    bool has(std::string_view key) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    long long getInt(std::string_view key, long long def = 0) const;
    double getDouble(std::string_view key, double def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;

    /// Keys whose values must never be logged or shown (api keys, secrets, passwords, tokens).
    static bool isSecret(std::string_view key);
    /// The values with secrets replaced by "***", for diagnostics.
    nlohmann::json redacted() const;

  private:
    std::optional<nlohmann::json> find(std::string_view key) const;
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

}  // namespace engine
