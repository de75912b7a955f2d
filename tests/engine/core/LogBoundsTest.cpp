// Log lines stay bounded whatever outside text they quote, and the log file is rotated at a size
// with the last two files kept.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/web/Address.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(LogBounds, OutsideTextIsEscapedAndCut) {
    struct Case {
        std::string outside;
        std::size_t max;
        std::string logged;
    };
    const Case cases[] = {
        {"plain text", 256, "plain text"},
        {"two\nlines\r\n[error] forged", 256, "two\\x0alines\\x0d\\x0a[error] forged"},
        {"back\\slash and \x7f and \t", 256, "back\\x5cslash and \\x7f and \\x09"},
        {std::string(10'000'000, 'a'), 8, "aaaaaaaa... (10000000 bytes)"},
        {"abc\xC3\xA9xyz", 4, "abc... (8 bytes)"},  // not inside the two bytes of é
        {"abc\xC3\xA9xyz", 5, "abc\xC3\xA9... (8 bytes)"},
        {"exact", 5, "exact"},
    };
    for (const Case& c : cases) EXPECT_EQ(logSafe(c.outside, c.max), c.logged) << c.outside.substr(0, 40);
    // Addresses go through the same bound.
    const std::string huge = "http://127.0.0.1/" + std::string(10'000'000, 'x') + ".png";
    EXPECT_LT(addressForLog(huge).size(), 400u);
}

TEST(LogBounds, ALineIsCutAtTheBackstopAndTheFileRotates) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "tessaro.log";
    {
        Log log;
        log.setEcho(false);
        ASSERT_TRUE(log.openFile(file, 1000));
        log.info(std::string(10'000'000, 'z'));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_LE(log.lines()[0].text.size(), Log::kMaxLineBytes + 64);
        EXPECT_NE(log.lines()[0].text.find("(a line of 10000000 bytes, cut)"), std::string::npos);
        for (int i = 0; i < 200; ++i) log.info("line " + std::to_string(i) + std::string(40, '.'));
    }
    std::string current, one, two;
    ASSERT_TRUE(readFile(file, current));
    ASSERT_TRUE(readFile(dir.path() / "tessaro.log.1", one));
    ASSERT_TRUE(readFile(dir.path() / "tessaro.log.2", two));
    EXPECT_FALSE(fs::exists(dir.path() / "tessaro.log.3"));
    for (const std::string* f : {&current, &one, &two}) EXPECT_LE(f->size(), 1000u);
    EXPECT_NE(current.find("line 199."), std::string::npos);
    EXPECT_EQ(current.find("zzzz"), std::string::npos);
    // A file already past the size when opened is rotated at its next line.
    {
        Log log;
        log.setEcho(false);
        ASSERT_TRUE(log.openFile(file, 100));
        log.info("after a restart");
    }
    std::string again;
    ASSERT_TRUE(readFile(file, again));
    EXPECT_EQ(again, "[info] after a restart\n");
}
