// libFuzzer target: arbitrary bytes as the level file, read the way the play scene reads a level
// (LevelFileIndex: the whole file checked and indexed once, then only the entry's bytes). Whatever
// the bytes, the entry read must be the one a whole parse of the file gives, and a second read
// (through the index) must agree with the first.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "game/LevelFile.h"
#include "game/LevelFileIndex.h"
#include "support/FuzzSupport.h"

namespace {

// The entry as text, so that two readings can be compared; empty when nothing was read.
std::string written(const tessaro::LevelReading& r) {
    if (!r.data) return {};
    std::mt19937_64 random(1);
    return tessaro::LevelFile::WriteEntry(*r.data, random).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto engine = fuzzing::quietEngine(fuzzing::scratch().path() / "data");
    static const auto file = fuzzing::scratch().path() / "save.json";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The entry asked for is the first one the input names ("Level" and digits), else "Level1":
    // a seed of one entry asks for that entry, a mutated name for one that may not be there.
    std::string key = "Level1";
    for (size_t at = text.find("Level"); at != std::string_view::npos; at = text.find("Level", at + 1)) {
        size_t end = at + 5;
        while (end < text.size() && end < at + 15 && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == at + 5) continue;
        key = std::string(text.substr(at, end - at));
        break;
    }

    std::string error;
    auto whole = tessaro::LevelFile::Parse(text, error);
    tessaro::LevelReading expected;
    if (whole) expected = tessaro::LevelFile::Read(*whole, key);

    auto only = tessaro::LevelFile::ParseOnly(text, key, error);
    fuzzing::require(only.has_value() == whole.has_value(), "ParseOnly accepts what Parse accepts");
    if (only)
        fuzzing::require(written(tessaro::LevelFile::Read(*only, key)) == written(expected),
                         "ParseOnly reads the entry Parse reads");

    fuzzing::writeWhole(file, text);
    // A fresh index each time: the file's stamp may repeat within one clock tick.
    tessaro::LevelFileIndex index(*engine);
    auto first = index.Read(file, key);
    auto again = index.Read(file, key);
    fuzzing::require(first.data.has_value() == expected.data.has_value(),
                     "the index reads what a whole parse reads");
    fuzzing::require(written(first) == written(expected), "the index reads the same entry as a whole parse");
    fuzzing::require(written(again) == written(first), "a read through the index repeats the first");
    fuzzing::require(first.data || !first.errors.empty(), "a level not read says why");
    fuzzing::require(index.wholeReads() <= 1, "an unchanged file is read whole once");
    for (auto& e : first.errors) fuzzing::require(engine::JsonSafe::IsValidUtf8(e), "errors are valid UTF-8");
    return 0;
}
