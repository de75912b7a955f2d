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
