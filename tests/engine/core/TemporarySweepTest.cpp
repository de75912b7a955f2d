// What interrupted atomic writes leave behind (NAME.tmp-PID-N) is swept where the writes go: the
// engine sweeps its whole data folder when it starts (downloaded bundles, caches, queues), and a
// temporary of a running writer, or a name of another pattern, is left alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

pid_t deadProcess() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

TEST(TemporarySweep, TheDataFolderIsSweptAtStartUpWithEveryFolderBelowIt) {
    testing_support::TempDir dir;
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string path;  // below the data folder
        bool removed;
    };
    const Case cases[] = {
        {"DownloadedAssetBundles/demo-scene.bundle.tmp-" + dead + "-2718281828", true},
        {"DownloadedAssetBundles/demo-scene.bundle.tmp-" + alive + "-5", false},  // a write under way
        {"DownloadedAssetBundles/demo-assets.bundle", false},
        {"analytics/queue.jsonl.tmp-" + dead + "-1", true},
        {"a/b/c/deep.png.tmp-" + dead + "-9", true},
        {"device_id.tmp-" + dead + "-3", true},
        {"notes.tmp-" + dead, false},      // no number
        {".tmp-" + dead + "-1", false},    // no name before it
        {"x.tmp-" + dead + "-1y", false},  // not a number
        {"x.tmp-" + dead + "-1.png", false},
    };
    for (const Case& c : cases) {
        fs::create_directories((dir.path() / c.path).parent_path());
        std::ofstream(dir.path() / c.path) << "half";
    }
    // A symlink of the pattern is not followed, and a folder of the pattern is not removed.
    fs::create_symlink(dir.path() / "DownloadedAssetBundles" / "demo-assets.bundle",
                       dir.path() / ("link.bundle.tmp-" + dead + "-4"));
    fs::create_directories(dir.path() / ("folder.tmp-" + dead + "-4"));

    Engine e(testing_support::testOptions(dir.path()));
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.path), !c.removed) << c.path;
    EXPECT_TRUE(fs::is_symlink(dir.path() / ("link.bundle.tmp-" + dead + "-4")));
    EXPECT_TRUE(fs::is_directory(dir.path() / ("folder.tmp-" + dead + "-4")));
    EXPECT_TRUE(e.log().contains("Removed 4 temporary files left below"));
}

// The same sweep is what a tool calls for a folder of its own.
TEST(TemporarySweep, AFolderSweepCountsWhatItRemoved) {
    testing_support::TempDir dir;
    const std::string dead = std::to_string(deadProcess());
    EXPECT_EQ(removeStaleTemporariesBelow(dir.path() / "missing"), 0);
    std::ofstream(dir.path() / ("a.json.tmp-" + dead + "-1")) << "x";
    fs::create_directories(dir.path() / "feedback");
    std::ofstream(dir.path() / "feedback" / ("1-000001.json.tmp-" + dead + "-2")) << "x";
    std::ofstream(dir.path() / "feedback" / "1-000001.json") << "kept";
    EXPECT_EQ(removeStaleTemporariesBelow(dir.path()), 2);
    EXPECT_EQ(removeStaleTemporariesBelow(dir.path()), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "feedback" / "1-000001.json"));
}
