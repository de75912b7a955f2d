// The level file as the play scene reads it: the same levels and the same errors as a parse of the
// whole text, the whole file read once for many loads, and a file rewritten in between (the
// editor's save, or an edit in place) seen at the next load.
#include "game/LevelFileIndex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// A reading as text that two readers must agree on: the data written back with one seed, or the
// errors.
std::string outcome(const LevelReading& r) {
    if (!r.data) return "errors: " + r.errorText();
    std::mt19937_64 random(5);
    return LevelFile::Compact(LevelFile::WriteEntry(*r.data, random));
}

// What reading the whole text with ParseOnly and Read gives for the key.
std::string wholeTextOutcome(const std::string& text, const std::string& key) {
    std::string error;
    auto root = LevelFile::ParseOnly(text, key, error);
    if (!root) return "errors: " + error;
    return outcome(LevelFile::Read(*root, key));
}

void writeInPlace(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out << text;
}

class Index : public ::testing::Test {
  protected:
    testing_support::TestEngine t;
    LevelFileIndex index{*t};
    fs::path file = t.dir.path() / "save.json";
};

}  // namespace

TEST_F(Index, EveryShippedLevelReadsAsFromTheWholeText) {
    fs::path shipped = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Json/save.json";
    std::string text, error;
    ASSERT_TRUE(engine::readFile(shipped, text));
    auto root = LevelFile::Parse(text, error);
    ASSERT_TRUE(root) << error;
    for (int n = 0; n <= 61; ++n) {
        const std::string key = "Level" + std::to_string(n);
        EXPECT_EQ(outcome(index.Read(shipped, key)), outcome(LevelFile::Read(*root, key))) << key;
    }
    EXPECT_EQ(index.wholeReads(), 1) << "the whole file is read once for all loads";
}

TEST_F(Index, DamagedFilesGiveTheErrorsOfTheWholeText) {
    const std::string good = R"({"a":[1,2]})";
    const std::string cases[] = {
        R"({"Level1": {"a": [1, 2}})",
        R"({"Level2":)" + good + R"(,"Level1":)",  // cut short after the wanted entry
        R"({"Level1":)" + good + R"(,"Level2":"caf)" + std::string("\xC3\x28") + R"("})",
        R"({"Level1":)" + good + R"(,"Level2":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
        R"([{"Level1":{}}])",
        R"({"Level1":1e999})",
        R"({"Level1":7})",
        R"({"Level1":{"a":1},"Level1":{"b":2}})",
        R"({"Level\u0031":{"b":2}})",
        "{}",
        "",
    };
    for (const auto& text : cases) {
        ASSERT_TRUE(engine::writeFileAtomically(file, text));
        auto got = outcome(index.Read(file, "Level1"));
        EXPECT_EQ(got, wholeTextOutcome(text, "Level1")) << text.substr(0, 80);
        EXPECT_TRUE(engine::JsonSafe::IsValidUtf8(got)) << got;
    }
}

TEST_F(Index, OversizedAndMissingFilesAreRefusedWithoutReadingThem) {
    const size_t limit = LevelFile::kLimits.maxBytes;
    {
        std::ofstream out(file, std::ios::binary);
        out << R"({"Level1":")" << std::string(limit, 'x') << R"("})";
    }
    EXPECT_EQ(index.Read(file, "Level1").errorText(), "the level file is " + std::to_string(limit + 13) +
                                                          " bytes, more than the limit of " +
                                                          std::to_string(limit) + " bytes");
    EXPECT_EQ(index.wholeReads(), 0);
    EXPECT_EQ(index.Read(t.dir.path() / "nothing.json", "Level1").errorText(),
              "the level file cannot be opened: No such file or directory");
}

TEST_F(Index, ARewrittenFileIsSeenAtTheNextLoad) {
    ASSERT_TRUE(engine::writeFileAtomically(file, R"({"Level1":1,"Level2":"x"})"));
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON number, not an object");
    EXPECT_EQ(outcome(index.Read(file, "Level2")), "errors: the entry is a JSON string, not an object");
    EXPECT_EQ(index.wholeReads(), 1);

    // As the editor saves: a new file put in place.
    ASSERT_TRUE(engine::writeFileAtomically(file, R"({"Level1":[],"Level2":"x"})"));
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON array, not an object");
    EXPECT_EQ(index.wholeReads(), 2);

    // Rewritten in place with the same size, the entries swapped: whether or not the file's times
    // moved on, the load reads the new text.
    writeInPlace(file, R"({"Level2":"x","Level1":[]})");
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON array, not an object");
    writeInPlace(file, R"({"Level2":[],"Level1":"x"})");
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON string, not an object");
    EXPECT_EQ(outcome(index.Read(file, "Level2")), "errors: the entry is a JSON array, not an object");
    // The same names in the same places, values of other lengths.
    writeInPlace(file, R"({"Level2":"x","Level1":[]})");
    EXPECT_EQ(outcome(index.Read(file, "Level2")), "errors: the entry is a JSON string, not an object");
    writeInPlace(file, R"({"Level2":123,"Level1":45})");
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON number, not an object");
    writeInPlace(file, R"({"Level2":1,"Level1":"34"})");
    EXPECT_EQ(outcome(index.Read(file, "Level2")), "errors: the entry is a JSON number, not an object");
    EXPECT_EQ(outcome(index.Read(file, "Level1")), "errors: the entry is a JSON string, not an object");
}
