#include "engine/core/Prefs.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

Prefs::Kind kindOf(const Prefs::Value& v) {
    if (std::holds_alternative<std::int64_t>(v)) return Prefs::Kind::Integer;
    if (std::holds_alternative<double>(v)) return Prefs::Kind::Float;
    return Prefs::Kind::Text;
}

}  // namespace

Prefs::Prefs(Log& log, fs::path file, DurableWriter* writer)
    : log_(log), file_(std::move(file)), writer_(writer) {}

void Prefs::load() {
    values_.clear();
    unsaved_ = false;
    if (int n = removeStaleTemporaries(file_))
        log_.info("Removed " + std::to_string(n) + " temporary file" + (n == 1 ? "" : "s") + " left beside " +
                  file_.string() + " by interrupted saves");
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::string text;
    std::string problem;
    const auto size = fs::file_size(file_, ec);
    if (!ec && size > kMaxFileBytes)
        problem = "is " + std::to_string(size) + " bytes, more than the limit of " +
                  std::to_string(kMaxFileBytes) + " bytes";
    else if (ec || !readFile(file_, text))
        problem = "cannot be read";
    if (problem.empty()) {
        std::string why;
        auto doc = JsonSafe::Parse<nlohmann::json>(text, why, {16, kMaxFileBytes});
        if (!doc) {
            problem = "is not a valid settings file (it " + why + ")";
        } else if (!doc->is_object()) {
            problem = std::string("is not a valid settings file (it holds a JSON ") + doc->type_name() +
                      ", not an object)";
        } else {
            for (auto& [k, v] : doc->items()) {
                Value value;
                if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX))
                    value = v.get<std::int64_t>();
                else if (v.is_number())
                    value = v.get<double>();
                else if (v.is_string())
                    value = v.get<std::string>();
                else {
                    problem = "holds a value of an unknown kind under \"" + k + "\"";
                    values_.clear();
                    break;
                }
                values_.emplace_hint(values_.end(), k, std::move(value));  // the file's keys come sorted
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
    ++saveCount_;
    if (!unsaved_) return true;
    // The keys go in already sorted, each placed at the end without a search.
    nlohmann::json doc = nlohmann::json::object();
    auto& object = doc.get_ref<nlohmann::json::object_t&>();
    for (auto& [k, v] : values_)
        std::visit([&, key = &k](auto& x) { object.emplace_hint(object.end(), *key, x); }, v);
    if (writer_) {
        lastTicket_ = writer_->replace(file_, JsonSafe::Dump(doc),
                                       "Stored settings could not be saved to " + file_.string());
        unsaved_ = false;
        ++writeCount_;
        return true;
    }
    std::string error;
    if (!writeFileAtomically(file_, JsonSafe::Dump(doc), &error)) {
        log_.error("Stored settings could not be saved to " + file_.string() + ": " + error);
        return false;
    }
    unsaved_ = false;
    ++writeCount_;
    return true;
}

bool Prefs::onDisk() const {
    return !unsaved_ && (!writer_ || writer_->done() >= lastTicket_);
}

void Prefs::flush() {
    if (writer_) writer_->flush();
}

void Prefs::writeFailed(const std::string& error) {
    log_.error("Stored settings could not be saved to " + file_.string() + ": " + error);
    unsaved_ = true;
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int Prefs::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::int64_t>(&it->second))
        if (*v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
            return static_cast<int>(*v);
    return def;
}

float Prefs::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<double>(&it->second))
        if (std::fabs(*v) <= std::numeric_limits<float>::max()) return static_cast<float>(*v);
    return def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

void Prefs::put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    unsaved_ = true;
}

void Prefs::setInt(std::string_view key, int value) {
    put(key, std::int64_t{value});
}

void Prefs::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        log_.error("Stored setting \"" + std::string(key) + "\" was not changed: " + std::to_string(value) +
                   " is not a finite number");
        return;
    }
    put(key, double{value});
}

void Prefs::setString(std::string_view key, std::string_view value) {
    if (value.size() > kMaxValueBytes) {
        log_.error("Stored setting \"" + std::string(key) + "\" was not changed: its text of " +
                   std::to_string(value.size()) + " bytes is longer than the limit of " +
                   std::to_string(kMaxValueBytes) + " bytes");
        return;
    }
    put(key, JsonSafe::ValidUtf8(value));
}

void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    unsaved_ = true;
}

void Prefs::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    unsaved_ = true;
}

void Prefs::declareKind(std::string key, Kind kind) {
    declared_[std::move(key)] = kind;
}

std::optional<Prefs::Kind> Prefs::expectedKind(std::string_view key) const {
    if (auto it = declared_.find(key); it != declared_.end()) return it->second;
    if (auto it = values_.find(key); it != values_.end()) return kindOf(it->second);
    return std::nullopt;
}

const char* Prefs::KindName(Kind kind) {
    switch (kind) {
        case Kind::Integer:
            return "an integer";
        case Kind::Float:
            return "a number";
        case Kind::Text:
            return "a text";
    }
    return "a value";
}

}  // namespace engine
