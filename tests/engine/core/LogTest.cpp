// The engine log keeps every line as valid UTF-8, so that lines quoting outside bytes can be
// printed as JSON; the log file and the listeners get the same text.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonSafe.h"
#include "support/TestEngine.h"

TEST(Log, LinesQuotingRawBytesAreKeptAsValidUtf8) {
    testing_support::TempDir dir;
    engine::Log log;
    log.setEcho(false);
    ASSERT_TRUE(log.openFile(dir.path() / "run.log"));
    std::string heard;
    log.addListener([&](const engine::LogEntry& e) { heard = e.text; });
    log.error("cannot read \"caf\xC3\x28\xFF\" (\xE2\x82\xAC)");
    const std::string want = "cannot read \"caf\xEF\xBF\xBD(\xEF\xBF\xBD\" (\xE2\x82\xAC)";
    EXPECT_EQ(log.lines().back().text, want);
    EXPECT_EQ(heard, want);
    std::string file;
    ASSERT_TRUE(engine::readFile(dir.path() / "run.log", file));
    EXPECT_EQ(file, "[error] " + want + "\n");
}

// The terminal shows the kinds from the echo threshold up; the file keeps every line.
TEST(Log, TerminalShowsKindsFromTheThresholdAndTheFileKeepsAll) {
    struct Case {
        engine::LogKind from;
        const char* terminal;
    };
    const Case cases[] = {
        {engine::LogKind::Info, "[info] i\n[warning] w\n[error] e\n"},
        {engine::LogKind::Warning, "[warning] w\n[error] e\n"},
        {engine::LogKind::Error, "[error] e\n"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        engine::Log log;
        log.setEchoFrom(c.from);
        ASSERT_TRUE(log.openFile(dir.path() / "run.log"));
        testing::internal::CaptureStderr();
        log.info("i");
        log.warning("w");
        log.error("e");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.terminal);
        std::string file;
        ASSERT_TRUE(engine::readFile(dir.path() / "run.log", file));
        EXPECT_EQ(file, "[info] i\n[warning] w\n[error] e\n");
    }
}
