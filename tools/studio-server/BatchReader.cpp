#include "BatchReader.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace studio {

namespace {

using nlohmann::json;

// Events whose "Action" is the level number.
const std::set<std::string> kLevelEvents = {"Level Started",   "Level Completed", "AD used on level",
                                            "Back From Level", "Next Pressed",    "Level Replayed",
                                            "Level Skipped"};

std::string text(const json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// A whole decimal number within [lo, hi], from text or a JSON number.
std::optional<std::int64_t> number(const json& params, const char* key, std::int64_t lo, std::int64_t hi) {
    const auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    std::int64_t v = 0;
    if (it->is_number_integer()) {
        v = it->get<std::int64_t>();
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

bool isDay(const std::string& s) {
    if (s.size() < 10) return false;
    for (int i = 0; i < 10; ++i) {
        const char c = s[static_cast<std::size_t>(i)];
        if (i == 4 || i == 7 ? c != '-' : (c < '0' || c > '9')) return false;
    }
    return true;
}

}  // namespace

BatchReader::Batch BatchReader::read(const std::string& body, const std::string& receivedDay) {
    Batch batch;
    std::vector<json> records;
    std::string player;  // a player id given for the whole batch
    json doc = json::parse(body, nullptr, false);
    if (!doc.is_discarded()) {
        if (doc.is_object() && doc.contains("events") && doc["events"].is_array()) {
            player = text(doc, "player");
            if (player.empty()) player = text(doc, "installId");  // as the game's SDK names it
            for (auto& r : doc["events"]) records.push_back(std::move(r));
        } else if (doc.is_array()) {
            for (auto& r : doc) records.push_back(std::move(r));
        } else if (doc.is_object()) {
            records.push_back(std::move(doc));
        } else {
            batch.error = "a batch is an object with \"events\", an array of records or JSON lines";
            return batch;
        }
    } else {
        std::istringstream in(body);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            json r = json::parse(line, nullptr, false);
            if (r.is_discarded()) {
                batch.error = "a batch is a JSON document or JSON lines";
                return batch;
            }
            records.push_back(std::move(r));
        }
        if (records.empty()) {
            batch.error = "the batch is empty";
            return batch;
        }
    }

    for (const json& r : records) {
        if (!r.is_object() || text(r, "id").empty()) {
            ++batch.refused;
            continue;
        }
        EventRow e;
        e.id = text(r, "id");
        e.time = text(r, "time");
        e.day = isDay(e.time) ? e.time.substr(0, 10) : receivedDay;
        e.session = text(r, "session");
        e.player = text(r, "player");
        if (e.player.empty()) e.player = player;
        if (e.player.empty()) e.player = e.session;  // without an install id, a session is a player
        e.type = text(r, "type");
        e.name = text(r, "name");
        const json params =
            r.contains("parameters") && r["parameters"].is_object() ? r["parameters"] : json::object();
        if (kLevelEvents.count(e.name)) e.level = number(params, "Action", 1, 1000000);
        if (e.name == "Level Completed") {
            e.shots = number(params, "Shots", 1, 1000000);
            e.stars = number(params, "Stars", 1, 3);
        }
        if (e.name == "Ad Outcome") {
            const std::string kind = text(params, "kind"), outcome = text(params, "outcome");
            if (!kind.empty()) e.adKind = kind;
            if (!outcome.empty()) e.adOutcome = outcome;
        }
        e.record = r.dump(-1, ' ', false, json::error_handler_t::replace);
        batch.events.push_back(std::move(e));
    }
    batch.ok = true;
    return batch;
}

}  // namespace studio
