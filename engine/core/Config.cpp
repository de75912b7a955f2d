#include "engine/core/Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/AtomicFile.h"

namespace engine {

bool Config::mergeFile(const std::filesystem::path& file, bool optional, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (optional) return true;
        if (error) *error = "settings file " + file.string() + " does not exist";
        return false;
    }
    std::string text;
    if (!readFile(file, text)) {
        if (error) *error = "settings file " + file.string() + " cannot be read";
        return false;
    }
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "settings file " + file.string() + " is not a JSON object";
        return false;
    }
    for (auto& [k, v] : doc.items()) values_[k] = v;
    return true;
}

void Config::mergeEnvironment() {
    for (auto& [k, v] : values_) {
        std::string name = "TESSARO_";
        for (char c : k)
            name += static_cast<char>(std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(c) : '_');
        if (const char* env = std::getenv(name.c_str())) {
            // Keep the kind of the default: numbers and switches are parsed, texts taken as they are.
            std::string s = env;
            if (v.is_boolean())
                v = (s == "1" || s == "true" || s == "on" || s == "yes");
            else if (v.is_number_integer()) {
                char* end = nullptr;
                long long n = std::strtoll(s.c_str(), &end, 10);
                if (end && *end == 0 && !s.empty()) v = n;
            } else if (v.is_number()) {
                char* end = nullptr;
                double d = std::strtod(s.c_str(), &end);
                if (end && *end == 0 && !s.empty()) v = d;
            } else
                v = s;
        }
    }
}

void Config::set(std::string_view key, nlohmann::json value) {
    values_[std::string(key)] = std::move(value);
}

std::optional<nlohmann::json> Config::find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool Config::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::string Config::getString(std::string_view key, std::string_view def) const {
    auto v = find(key);
    if (!v) return std::string(def);
    if (v->is_string()) return v->get<std::string>();
    if (v->is_null()) return std::string(def);
    return v->dump();
}

long long Config::getInt(std::string_view key, long long def) const {
    auto v = find(key);
    if (!v) return def;
    if (v->is_number()) return v->get<long long>();
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        char* end = nullptr;
        long long n = std::strtoll(s.c_str(), &end, 10);
        if (end && *end == 0 && !s.empty()) return n;
    }
    return def;
}

double Config::getDouble(std::string_view key, double def) const {
    auto v = find(key);
    if (!v) return def;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        if (end && *end == 0 && !s.empty()) return d;
    }
    return def;
}

bool Config::getBool(std::string_view key, bool def) const {
    auto v = find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        auto s = v->get<std::string>();
        if (s == "1" || s == "true" || s == "on" || s == "yes") return true;
        if (s == "0" || s == "false" || s == "off" || s == "no") return false;
    }
    return def;
}

bool Config::isSecret(std::string_view key) {
    std::string k(key);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* w : {"key", "secret", "password", "token"})
        if (k.find(w) != std::string::npos) return true;
    return false;
}

nlohmann::json Config::redacted() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : values_) out[k] = isSecret(k) ? nlohmann::json("***") : v;
    return out;
}

}  // namespace engine
