#include "engine/core/Prefs.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

Prefs::Prefs(Log& log, fs::path file) : log_(log), file_(std::move(file)) {}

void Prefs::load() {
    values_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::string text;
    std::string problem;
    {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            problem = "cannot be read";
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
    }
    if (problem.empty()) {
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problem = "is not a valid settings file";
        } else {
            for (auto& [k, v] : doc.items()) {
                if (v.is_number_integer())
                    values_[k] = v.get<std::int64_t>();
                else if (v.is_number_float())
                    values_[k] = v.get<double>();
                else if (v.is_string())
                    values_[k] = v.get<std::string>();
                else {
                    problem = "holds a value of an unknown kind under \"" + k + "\"";
                    values_.clear();
                    break;
                }
            }
        }
    }
    if (problem.empty()) return;

    // Keep the damaged file for inspection under a name that never collides with an earlier one.
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path aside = file_;
    aside += ".corrupt-" + std::to_string(stamp);
    for (int i = 1; fs::exists(aside, ec); ++i) {
        aside = file_;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    fs::rename(file_, aside, ec);
    if (ec)
        log_.error("Stored settings file " + file_.string() + " " + problem +
                   " and could not be moved aside (" + ec.message() + "); starting with empty settings");
    else
        log_.error("Stored settings file " + file_.string() + " " + problem + "; kept as " + aside.string() +
                   " and starting with empty settings");
}

bool Prefs::save() {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (auto& [k, v] : values_) std::visit([&, key = &k](auto& x) { doc[*key] = x; }, v);
    std::string error;
    if (!writeFileAtomically(file_, doc.dump(), &error)) {
        log_.error("Stored settings could not be saved to " + file_.string() + ": " + error);
        return false;
    }
    ++saveCount_;
    return true;
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int Prefs::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::int64_t>(&it->second)) return static_cast<int>(*v);
    return def;
}

float Prefs::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<double>(&it->second)) return static_cast<float>(*v);
    return def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

void Prefs::setInt(std::string_view key, int value) {
    values_[std::string(key)] = std::int64_t{value};
}
void Prefs::setFloat(std::string_view key, float value) {
    values_[std::string(key)] = double{value};
}
void Prefs::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}
void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}
void Prefs::deleteAll() {
    values_.clear();
}

}  // namespace engine
