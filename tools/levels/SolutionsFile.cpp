#include "tools/levels/SolutionsFile.h"

#include <charconv>
#include <cmath>

namespace tessaro::levels {

using nlohmann::json;

namespace {

// A wait longer than this is taken as a damaged file.
constexpr double kMaxWait = 600;  // as the message says

std::optional<int> levelNumber(const std::string& key) {
    if (key.rfind("Level", 0) != 0 || key.size() == 5 || key.size() > 11 || key[5] == '0')
        return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(key.data() + 5, key.data() + key.size(), n);
    if (ec != std::errc() || end != key.data() + key.size() || n < 1) return std::nullopt;
    return n;
}

}  // namespace

std::optional<SolutionsFile::Levels> SolutionsFile::Parse(std::string_view text, std::string& error) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the solutions file is not a JSON object";
        return std::nullopt;
    }
    Levels out;
    for (auto& [key, value] : root.items()) {
        auto n = levelNumber(key);
        if (!n) {
            error = "\"" + key + "\" is not a level name (Level1, Level2, ...)";
            return std::nullopt;
        }
        if (!value.is_object() || !value.contains("shots") || !value["shots"].is_array()) {
            error = key + ": an entry is {\"shots\": [...], \"forgiveness\": share or null}";
            return std::nullopt;
        }
        SolutionEntry e;
        for (auto& shot : value["shots"]) {
            std::string why;
            auto d = Drag::fromJson(shot, why);
            if (!d) {
                error = key + ": " + why;
                return std::nullopt;
            }
            e.shots.push_back(*d);
            json wait = shot.value("wait", json(0));
            if (!wait.is_number() || !std::isfinite(wait.get<double>()) || wait.get<double>() < 0 ||
                wait.get<double>() > kMaxWait) {
                error = key + ": a shot's wait is a number of seconds from 0 to 600";
                return std::nullopt;
            }
            e.waits.push_back(wait.get<double>());
        }
        json f = value.value("forgiveness", json());
        if (f.is_number()) {
            float v = f.get<float>();
            if (!std::isfinite(v) || v < 0 || v > 1) {
                error = key + ": the forgiveness is a share from 0 to 1";
                return std::nullopt;
            }
            e.forgiveness = v;
        } else if (!f.is_null()) {
            error = key + ": the forgiveness is a share from 0 to 1, or null";
            return std::nullopt;
        }
        json w = value.value("timingWindow", json());
        if (w.is_number() && std::isfinite(w.get<float>()) && w.get<float>() >= 0) {
            e.timingWindow = w.get<float>();
        } else if (!w.is_null()) {
            error = key + ": the timing window is a number of seconds from 0, or null";
            return std::nullopt;
        }
        out[*n] = std::move(e);
    }
    return out;
}

std::string SolutionsFile::Write(const Levels& levels) {
    // Each shot written in the driver's own order: from, to, frames; then its wait.
    auto shotText = [](const Drag& d, double wait) {
        json j = d.toJson();
        return "{\"from\": " + j["from"].dump() + ", \"to\": " + j["to"].dump() +
               ", \"frames\": " + j["frames"].dump() +
               ", \"wait\": " + json(std::round(wait * 100) / 100).dump() + "}";
    };
    std::string text = "{";
    bool first = true;
    for (auto& [n, e] : levels) {
        std::string shots;
        for (size_t i = 0; i < e.shots.size(); ++i)
            shots += (shots.empty() ? "" : ", ") + shotText(e.shots[i], e.waitBefore(i));
        json window =
            e.timingWindow ? json(std::round(static_cast<double>(*e.timingWindow) * 100) / 100) : json();
        json forgiveness =
            e.forgiveness ? json(std::round(static_cast<double>(*e.forgiveness) * 100) / 100) : json();
        text += (first ? "\n  " : ",\n  ") + json("Level" + std::to_string(n)).dump() + ": {\"shots\": [" +
                shots + "], \"forgiveness\": " + forgiveness.dump() + ", \"timingWindow\": " + window.dump() +
                "}";
        first = false;
    }
    text += "\n}\n";
    return text;
}

}  // namespace tessaro::levels
