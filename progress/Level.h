#pragma once
// Level: the record of one completed level, stored as compact JSON under "Level" + its number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

struct Level {
    std::int32_t levelNo = 0;
    std::int32_t stars = 0;
    /// Always written as 0 and never read; kept because stored records carry it.
    std::int32_t TotalCoins = 0;

    /// Compact JSON with the members in field order: {"levelNo":7,"stars":2,"TotalCoins":0}.
    std::string ToJson() const;
    /// Parses a stored record by member name; a missing member (or one that is not a 32-bit
    /// integer) reads as 0. Nothing when the text is not a JSON object.
    static std::optional<Level> FromJson(std::string_view text);

    bool operator==(const Level&) const = default;
};

}  // namespace tessaro
