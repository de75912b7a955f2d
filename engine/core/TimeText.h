#pragma once
// Times as text in one culture-independent form, ISO 8601 with seconds, so that what one run
// writes every later run reads back: "2025-03-01T14:05:09+01:00" (local, with its offset) or
// "2025-03-01T13:05:09.250Z" (UTC, optionally with milliseconds).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using WallClock = std::chrono::system_clock;

/// UTC with a "Z"; milliseconds when asked for.
std::string formatIso8601Utc(WallClock::time_point t, bool milliseconds = false);
/// The machine's local time with its UTC offset ("+01:00").
std::string formatIso8601Local(WallClock::time_point t);
/// Reads "YYYY-MM-DDTHH:MM:SS", optionally with a fraction of a second, then "Z" or an offset
/// "+HH:MM" / "-HH:MM" (a text without either is refused). Nothing for any other text or a date
/// that does not exist.
std::optional<WallClock::time_point> parseIso8601(std::string_view text);

}  // namespace engine
