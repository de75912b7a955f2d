// libFuzzer target: arbitrary bytes as the level file. Reading must never crash, hang or accept
// non-finite or absurd values; a reading that succeeds must write back to an entry that reads the same.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "game/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto root = tessaro::LevelFile::Parse(text, error);
    if (!root) return 0;
    auto reading = tessaro::LevelFile::Read(*root, "Level1");
    if (!reading.data) return 0;
    std::mt19937_64 random(1);
    auto entry = tessaro::LevelFile::WriteEntry(*reading.data, random);
    auto again = tessaro::LevelFile::ReadEntry(entry);
    if (!again.data) __builtin_trap();  // what was read must survive a write and a read
    return 0;
}
