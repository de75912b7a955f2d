#include "progress/Level.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonSafe.h"

namespace tessaro {

std::string Level::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["levelNo"] = levelNo;
    j["stars"] = stars;
    j["TotalCoins"] = TotalCoins;
    return engine::JsonSafe::Dump(j);
}

namespace {

std::int32_t memberOrZero(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                   ? static_cast<std::int32_t>(v)
                   : 0;
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::optional<Level> Level::FromJson(std::string_view text) {
    // A record is one flat object of a few dozen bytes; anything far larger or deeper is damage.
    std::string error;
    auto j = engine::JsonSafe::Parse<nlohmann::json>(text, error, {4, 64 << 10});
    if (!j || !j->is_object()) return std::nullopt;
    return Level{memberOrZero(*j, "levelNo"), memberOrZero(*j, "stars"), memberOrZero(*j, "TotalCoins")};
}

}  // namespace tessaro
