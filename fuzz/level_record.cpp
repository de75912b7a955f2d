// libFuzzer target: arbitrary bytes as a stored level record ("Level7" -> {"levelNo":7,...}).
// Reading never crashes; a record read writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/JsonSafe.h"
#include "progress/Level.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto level = tessaro::Level::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!level) return 0;
    const std::string text = level->ToJson();
    fuzzing::require(engine::JsonSafe::IsValidUtf8(text), "a record is written as valid UTF-8");
    auto again = tessaro::Level::FromJson(text);
    fuzzing::require(again && *again == *level, "a record written reads back the same");
    return 0;
}
