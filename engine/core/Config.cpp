#include "engine/core/Config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

// 2^63: the first double past the range of a long long.
constexpr double kLongLongEnd = 9223372036854775808.0;

bool isWholeNumber(const json& v) {
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > LLONG_MAX);
}

// The kind a key's first value gives it, in the words of a refusal; nothing for null (any kind).
const char* neededKind(const json& v) {
    switch (v.type()) {
        case json::value_t::boolean:
            return "a switch (true or false)";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return nullptr;
    }
}

bool sameKind(const json& was, const json& v) {
    switch (was.type()) {
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return isWholeNumber(v);
        case json::value_t::number_float:
            return v.is_number();
        case json::value_t::null:
            return true;
        default:
            return was.type() == v.type();
    }
}

std::string number(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

bool parseWhole(const std::string& s, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != 0) return false;
    out = n;
    return true;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (errno == ERANGE || !end || *end != 0 || !std::isfinite(d)) return false;
    out = d;
    return true;
}

}  // namespace

std::string Config::shown(std::string_view key, const json& value) const {
    if (isSecret(key)) return "***";
    std::string text = JsonSafe::Dump(value);
    if (text.size() > 60) text = JsonSafe::ValidUtf8(text.substr(0, 60)) + "...";
    if (value.is_string()) return "the text " + text;
    return text;
}

void Config::merge(const std::string& key, json value, const std::string& from) {
    auto it = values_.find(key);
    if (it != values_.end() && !sameKind(it->second, value)) {
        if (log_)
            log_->error("Setting \"" + key + "\" in " + from + " must be " + neededKind(it->second) +
                        ", not " + shown(key, value) + "; keeping " + shown(key, it->second));
        return;
    }
    values_[key] = std::move(value);
}

bool Config::mergeFile(const std::filesystem::path& file, bool optional, std::string* error) {
    const std::string name = "settings file " + file.string();
    auto fail = [&](const std::string& why) {
        if (error) *error = name + " " + why;
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return optional || fail("does not exist");
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxFileBytes)
        return fail("is " + std::to_string(size) + " bytes, more than the limit of " +
                    std::to_string(kMaxFileBytes) + " bytes");
    std::string text;
    if (ec || !readFile(file, text)) return fail("cannot be read");
    std::string why;
    auto doc = JsonSafe::Parse<json>(text, why, {16, kMaxFileBytes});
    if (!doc) return fail(why);
    if (!doc->is_object()) return fail(std::string("holds a JSON ") + doc->type_name() + ", not an object");
    for (auto& [k, v] : doc->items()) merge(k, std::move(v), file.string());
    return true;
}

void Config::mergeEnvironment() {
    for (auto& [k, v] : values_) {
        std::string name = "TESSARO_";
        for (char c : k)
            name += static_cast<char>(std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(c) : '_');
        const char* env = std::getenv(name.c_str());
        if (!env) continue;
        // Read as the key's kind: numbers and switches are parsed, texts taken as they are.
        const std::string s = env;
        std::optional<json> value;
        long long n = 0;
        double d = 0;
        if (v.is_boolean()) {
            if (s == "1" || s == "true" || s == "on" || s == "yes") value = true;
            if (s == "0" || s == "false" || s == "off" || s == "no") value = false;
        } else if (v.is_number_integer()) {
            if (parseWhole(s, n)) value = n;
        } else if (v.is_number()) {
            if (parseNumber(s, d)) value = d;
        } else if (v.is_array() || v.is_object()) {
            std::string ignored;
            auto doc = JsonSafe::Parse<json>(s, ignored);
            if (doc && doc->type() == v.type()) value = std::move(*doc);
        } else {
            value = s;
        }
        if (!value) {
            if (log_)
                log_->error("Setting \"" + k + "\" in " + name + " must be " + neededKind(v) + ", not " +
                            (isSecret(k) ? std::string("***") : "\"" + JsonSafe::ValidUtf8(s) + "\"") +
                            "; keeping " + shown(k, v));
            continue;
        }
        v = std::move(*value);
    }
}

void Config::set(std::string_view key, json value) {
    values_[std::string(key)] = std::move(value);
}

std::optional<json> Config::find(std::string_view key) const {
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
    return JsonSafe::Dump(*v);
}

long long Config::getInt(std::string_view key, long long def) const {
    auto v = find(key);
    if (!v) return def;
    if (isWholeNumber(*v)) return v->get<long long>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        // Only a whole number within the range converts; anything else would be undefined.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -kLongLongEnd && d < kLongLongEnd)
            return static_cast<long long>(d);
        return def;
    }
    long long n = 0;
    if (v->is_string() && parseWhole(v->get<std::string>(), n)) return n;
    return def;
}

double Config::getDouble(std::string_view key, double def) const {
    auto v = find(key);
    if (!v) return def;
    if (v->is_number()) return v->get<double>();
    double d = 0;
    if (v->is_string() && parseNumber(v->get<std::string>(), d)) return d;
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

void Config::warnOnce(std::string_view key, const json& value, const std::string& text) const {
    if (!log_) return;
    std::string id = std::string(key) + "=" + JsonSafe::Dump(value);
    if (!warned_.insert(std::move(id)).second) return;
    log_->warning(text);
}

long long Config::getInt(std::string_view key, long long def, long long min, long long max) const {
    auto v = find(key);
    if (!v || v->is_null()) return def;
    bool ok = false;
    long long n = 0;
    if (isWholeNumber(*v)) {
        n = v->get<long long>();
        ok = true;
    } else if (v->is_number_float()) {
        double d = v->get<double>();
        ok = std::isfinite(d) && d == std::trunc(d) && d >= -kLongLongEnd && d < kLongLongEnd;
        if (ok) n = static_cast<long long>(d);
    } else if (v->is_string()) {
        ok = parseWhole(v->get<std::string>(), n);
    }
    if (ok && n >= min && n <= max) return n;
    warnOnce(key, *v,
             "Setting \"" + std::string(key) + "\" must be a whole number from " + std::to_string(min) +
                 " to " + std::to_string(max) + ", not " + shown(key, *v) + "; using " + std::to_string(def));
    return def;
}

double Config::getDouble(std::string_view key, double def, double min, double max) const {
    auto v = find(key);
    if (!v || v->is_null()) return def;
    bool ok = false;
    double d = 0;
    if (v->is_number()) {
        d = v->get<double>();
        ok = std::isfinite(d);
    } else if (v->is_string()) {
        ok = parseNumber(v->get<std::string>(), d);
    }
    if (ok && d >= min && d <= max) return d;
    warnOnce(key, *v,
             "Setting \"" + std::string(key) + "\" must be a number from " + number(min) + " to " +
                 number(max) + ", not " + shown(key, *v) + "; using " + number(def));
    return def;
}

bool Config::isSecret(std::string_view key) {
    std::string k(key);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* w : {"key", "secret", "password", "token"})
        if (k.find(w) != std::string::npos) return true;
    return false;
}

json Config::redacted() const {
    json out = json::object();
    for (auto& [k, v] : values_) out[k] = isSecret(k) ? json("***") : v;
    return out;
}

}  // namespace engine
