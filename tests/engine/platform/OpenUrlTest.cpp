// Opening addresses with the system: the opener (a recorder script here) receives the address as
// its one argument, unchanged, whatever characters it holds, and nothing else ever runs; addresses
// of other schemes are refused with a log line and start nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StartedProgram.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// A script that writes its argument count and first argument into its folder, then "done".
struct Recorder {
    explicit Recorder(const fs::path& folder) : dir(folder) {
        fs::create_directories(dir);
        std::string text = "#!/bin/sh\n";
        for (const char* line :
             {"printf '%s' \"$#\" > '@/argc'\n", "printf '%s' \"$1\" > '@/arg1'\n", ": > '@/done'\n"}) {
            std::string l = line;
            l.replace(l.find('@'), 1, dir.string());
            text += l;
        }
        writeFileAtomically(script, text);
        ::chmod(script.c_str(), 0755);
    }
    /// Waits (at most 5 s) for the script to have run.
    bool ran() const {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(dir / "done")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string read(const char* name) const {
        std::string s;
        readFile(dir / name, s);
        return s;
    }
    fs::path dir;
    fs::path script = dir / "opener.sh";
};

}  // namespace

TEST(OpenUrl, TheAddressReachesTheOpenerAsOneUnchangedArgument) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    testing_support::TempDir work;
    const std::string marker = (work.path() / "pwned").string();
    const std::vector<std::string> addresses = {
        "https://play.google.com/store/apps/details?id=com.tobrel.tessaro&referrer=utm_source%3DWendimar",
        "http://127.0.0.1/a;touch " + marker,
        "http://127.0.0.1/a&&touch " + marker + "&",
        "http://127.0.0.1/a|touch " + marker,
        "http://127.0.0.1/$(touch " + marker + ")",
        "http://127.0.0.1/`touch " + marker + "`",
        "http://127.0.0.1/'\"quoted\" 'and' \"not\"",
        "http://127.0.0.1/line\ntouch " + marker + "\n",
        "HTTPS://127.0.0.1/ --help -x",
        "market://details?id=com.tobrel.tessaro",
        "mailto:support@example.com?subject=Hello%20there&body=a;b|c",
    };
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        Recorder rec(work.path() / ("case" + std::to_string(i)));
        t->config().set("url_opener", rec.script.string());
        EXPECT_TRUE(p.openURL(address)) << address;
        ASSERT_TRUE(rec.ran()) << address;
        EXPECT_EQ(rec.read("argc"), "1") << address;
        EXPECT_EQ(rec.read("arg1"), address);
    }
    EXPECT_FALSE(fs::exists(marker)) << "a command inside an address ran";
}

TEST(OpenUrl, OtherAddressesAreRefusedAndStartNothing) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    testing_support::TempDir work;
    Recorder rec(work.path());
    t->config().set("url_opener", rec.script.string());
    for (const std::string& address : std::vector<std::string>{
             "file:///etc/passwd", "javascript:alert(1)", "-http://127.0.0.1/", "--help",
             " http://127.0.0.1/", "ftp://127.0.0.1/", "intent://scan/#Intent;end", "",
             "http:", "http:/127.0.0.1", "mailto:", std::string("http://127.0.0.1/\0x", 19), "/usr/bin/xterm",
             "sms:123"}) {
        t->log().clear();
        EXPECT_FALSE(p.openURL(address)) << address;
        EXPECT_TRUE(t->log().contains("Refused to open")) << address;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(work.path() / "done")) << "the opener was started";
}

TEST(OpenUrl, AMissingOpenerIsReported) {
    testing_support::TestEngine t;
    Platform& p = t->require<Platform>();
    testing_support::TempDir work;
    for (const std::string& opener :
         {(work.path() / "no-such-opener").string(), std::string("no-such-opener-xyz")}) {
        t->config().set("url_opener", opener);
        t->log().clear();
        EXPECT_FALSE(p.openURL("https://127.0.0.1/")) << opener;
        EXPECT_TRUE(t->log().contains("Cannot open")) << opener;
    }
    // A file that exists but cannot be executed fails when it is run, and says so too.
    const fs::path notAProgram = work.path() / "plain.txt";
    ASSERT_TRUE(writeFileAtomically(notAProgram, "just text"));
    ::chmod(notAProgram.c_str(), 0755);
    t->config().set("url_opener", notAProgram.string());
    t->log().clear();
    EXPECT_FALSE(p.openURL("https://127.0.0.1/"));
    EXPECT_TRUE(t->log().contains("Cannot open"));
}

namespace {
/// An executable shell script in `dir` with the given body.
fs::path script(const fs::path& dir, const std::string& name, const std::string& body) {
    const fs::path file = dir / name;
    writeFileAtomically(file, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
    return file;
}
}  // namespace

// An opener that starts but then fails (xdg-open finding nothing to open the address with) is
// heard at a later frame, without the frame waiting on it; one that succeeds is not.
TEST(OpenUrl, AnOpenerThatEndsWithAFailureIsHeardLater) {
    testing_support::TempDir work;
    struct Case {
        const char* name;
        const char* body;
        bool heard;
    };
    const Case cases[] = {
        {"succeeds", "exit 0", false},
        {"fails", "exit 4", true},
        {"fails late", "sleep 0.3; exit 3", true},
        {"killed", "kill -9 $$", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEngine t;
        Platform& p = t->require<Platform>();
        t->config().set("url_opener", script(work.path(), std::string(c.name) + ".sh", c.body).string());
        std::vector<std::string> heard;
        p.addOpenFailedListener([&](std::string_view a) { heard.emplace_back(a); });
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(p.openURL("https://127.0.0.1/page"));
        EXPECT_TRUE(heard.empty()) << "heard before the opener ended";
        EXPECT_LT(p.secondsUntilWork(), 1.0) << "a window at rest must wake to look at the opener";
        while (heard.empty() && p.secondsUntilWork() != Module::kNoWork &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
            t->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (c.heard) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0], "https://127.0.0.1/page");
            EXPECT_TRUE(t->log().contains("it ended with status"));
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(p.secondsUntilWork(), Module::kNoWork) << "the opener was never reaped";
        }
        // Heard once: more frames report nothing again.
        for (int i = 0; i < 5; ++i) t->frame();
        EXPECT_EQ(heard.size(), c.heard ? 1u : 0u);
    }
}

// A started program is polled without blocking and reaped once it ends: no zombie stays.
TEST(StartedProgramTest, PollsWithoutBlockingAndLeavesNoZombie) {
    testing_support::TempDir work;
    const fs::path go = work.path() / "go";
    const fs::path waits =
        script(work.path(), "waits.sh", "while [ ! -e \"$1\" ]; do sleep 0.01; done; exit 7");
    std::string error;
    std::optional<StartedProgram> program = StartedProgram::start(waits.string(), go.string(), &error);
    ASSERT_TRUE(program) << error;
    const pid_t pid = program->pid();
    EXPECT_EQ(program->poll(), std::nullopt) << "it is still waiting";
    ASSERT_TRUE(writeFileAtomically(go, ""));
    std::optional<int> status;
    for (int i = 0; i < 500 && !status; ++i) {
        status = program->poll();
        if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 7);
    EXPECT_EQ(::kill(pid, 0), -1) << "the ended program is still a zombie";
    EXPECT_EQ(program->poll(), 7) << "the status is kept";

    EXPECT_FALSE(StartedProgram::start((work.path() / "missing").string(), "x", &error));
    EXPECT_NE(error.find("program not found"), std::string::npos) << error;
}
