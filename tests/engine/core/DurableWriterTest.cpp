// The writer thread: jobs done in order, the last replacement of a file wins, shutdown flushes,
// failures come back to the frame thread, a forked child writes without the thread, and what a
// store reports saved survives a kill of the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& file) {
    std::string s;
    readFile(file, s);
    return s;
}

}  // namespace

TEST(DurableWriter, ReplacementsLandInOrderAndTheLastOneWins) {
    testing_support::TempDir dir;
    const fs::path files[] = {dir.path() / "a.txt", dir.path() / "b.txt", dir.path() / "c.txt"};
    DurableWriter writer;
    // Each file gets rising numbers; while they are written, no reader ever sees one go down.
    constexpr int kWrites = 300;
    int seen[3] = {-1, -1, -1};
    for (int i = 0; i < kWrites; ++i) {
        writer.replace(files[i % 3], std::to_string(i), "test write");
        for (int f = 0; f < 3; ++f) {
            const std::string s = contentOf(files[f]);
            if (s.empty()) continue;  // not written yet
            const int value = std::stoi(s);
            EXPECT_GE(value, seen[f]) << "an older content landed after a newer one";
            seen[f] = value;
        }
    }
    writer.flush();
    EXPECT_EQ(writer.done(), writer.handedOver());
    EXPECT_EQ(contentOf(files[0]), std::to_string(kWrites - 3));
    EXPECT_EQ(contentOf(files[1]), std::to_string(kWrites - 2));
    EXPECT_EQ(contentOf(files[2]), std::to_string(kWrites - 1));
    EXPECT_TRUE(writer.takeFailures().empty());
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(DurableWriter, ShutdownFinishesEveryJobAndSyncsAppends) {
    testing_support::TempDir dir;
    const fs::path log = dir.path() / "append.txt";
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        DurableWriter writer;
        for (int i = 0; i < 50; ++i) {
            writer.replace(dir.path() / ("file" + std::to_string(i % 5)), "last " + std::to_string(i),
                           "test");
            const std::string line = std::to_string(i) + "\n";
            ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
            writer.sync(fd, log, "test append");
        }
        ::close(fd);  // the writer keeps its own descriptor until its sync is done
    }
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(contentOf(dir.path() / ("file" + std::to_string(f))), "last " + std::to_string(45 + f));
    std::string all;
    for (int i = 0; i < 50; ++i) all += std::to_string(i) + "\n";
    EXPECT_EQ(contentOf(log), all);
}

TEST(DurableWriter, AFailedSaveIsLoggedAndTheNextSaveWritesAgain) {
    testing_support::TempDir dir;
    Engine e(testing_support::testOptions(dir.path()));
    // A folder where the file should be: the rename over it fails.
    fs::create_directory(dir.path() / "prefs.json");
    e.prefs().setInt("Coins", 5);
    EXPECT_TRUE(e.prefs().save()) << "handed over";
    e.prefs().flush();
    EXPECT_FALSE(e.log().contains("Stored settings could not be saved")) << "logged on the frame thread only";
    e.frame();
    EXPECT_TRUE(
        e.log().contains("Stored settings could not be saved to " + (dir.path() / "prefs.json").string()));
    EXPECT_FALSE(e.prefs().onDisk());
    fs::remove(dir.path() / "prefs.json");
    ASSERT_TRUE(e.prefs().save());
    e.prefs().flush();
    EXPECT_TRUE(e.prefs().onDisk());
    Engine again(testing_support::testOptions(dir.path()));
    EXPECT_EQ(again.prefs().getInt("Coins"), 5);
}

TEST(DurableWriter, AForkedChildWritesWithoutTheThread) {
    testing_support::TempDir dir;
    DurableWriter writer;
    writer.replace(dir.path() / "parent.txt", "before", "test");  // the thread runs now
    writer.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The job is done before replace() returns: nothing waits on a thread that is not here.
        writer.replace(dir.path() / "child.txt", "from the child", "test");
        const bool ok =
            contentOf(dir.path() / "child.txt") == "from the child" && writer.done() == writer.handedOver();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentOf(dir.path() / "child.txt"), "from the child");
    writer.replace(dir.path() / "parent.txt", "after", "test");
    writer.flush();
    EXPECT_EQ(contentOf(dir.path() / "parent.txt"), "after");
}

TEST(DurableWriter, WhatTheStoreReportsSavedSurvivesAKill) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    std::mt19937 random(11);
    int checked = 0;
    for (int kill = 0; kill < 20; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves until killed; each value the store reports on the disk is told to the parent.
            ::close(pipeFds[0]);
            Log log;
            log.setEcho(false);
            DurableWriter writer;
            Prefs p(log, file, &writer);
            p.load();
            int told = 0;
            for (int i = p.getInt("Coins") + 1;; ++i) {
                p.setInt("Coins", i);
                p.setString("Mirror", std::to_string(i) + std::string(4000, '.'));
                p.save();
                if (i % 7 == 0) p.flush();
                if (p.onDisk() && i != told) {
                    told = i;
                    (void)!::write(pipeFds[1], &told, sizeof told);
                }
            }
        }
        ::close(pipeFds[1]);
        // Long enough for some fsyncs even on a busy disk, short enough to kill saves under way.
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + random() % 40000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        int acknowledged = 0, value = 0;
        while (::read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            acknowledged = value;
        ::close(pipeFds[0]);

        Log log;
        log.setEcho(false);
        Prefs p(log, file);
        p.load();
        ASSERT_FALSE(log.contains("Stored settings file")) << "kill " << kill;
        EXPECT_GE(p.getInt("Coins"), acknowledged)
            << "kill " << kill << ": a save reported on the disk was lost";
        if (p.hasKey("Coins")) {
            EXPECT_EQ(p.getString("Mirror"), std::to_string(p.getInt("Coins")) + std::string(4000, '.'));
        }
        checked += acknowledged > 0;
    }
    EXPECT_GT(checked, 0) << "some runs acknowledged a save before the kill";
}
