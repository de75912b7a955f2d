// A start of the game's executable that shows no video and no web view loads neither FFmpeg nor
// WebKitGTK, nor the modules that bring them, at start or later: `--version`, a headless first
// frame saved as a picture, and a headless script that plays a level.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/LoadedLibraries.h"
#include "support/TestEngine.h"

namespace {

const std::vector<std::string_view> kHeavy = {"libavcodec", "libavformat",      "libavutil",
                                              "libswscale", "libwebkit2gtk",    "libjavascriptcoregtk",
                                              "libgtk-3",   "tessaro-video.so", "tessaro-webkit.so"};

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += n + " ";
    return s;
}

TEST(StartLibraries, AStartThatShowsNoVideoOrWebViewLoadsNeitherFfmpegNorWebKit) {
    testing_support::TempDir dir;
    const std::string exe = std::string(TESSARO_BINARY_DIR) + "/app/tessaro";
    const std::string data = (dir.path() / "data").string();
    const auto script = dir.path() / "level.json";
    std::ofstream(script) << R"([{"level": 2}, {"load": "PlayScene"}, {"frames": 30},
        {"drag": {"from": [540, 600], "to": [540, 300], "frames": 10}}, {"frames": 120}])";
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"version", {"--version"}},
        {"first frame saved",
         {"--headless", "--data-dir", data, "--frames", "1", "--screenshot",
          (dir.path() / "shot.png").string()}},
        {"a level played by a script", {"--headless", "--data-dir", data, "--script", script.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = testing_support::runRecordingLoads(exe, c.args, dir.path() / c.name);
        EXPECT_EQ(run.code, 0) << run.stderrText;
        ASSERT_FALSE(testing_support::withPrefix(run.loaded, {"libSDL2-2.0"}).empty())
            << "the linker's record names what it loaded";
        EXPECT_EQ(joined(testing_support::withPrefix(run.loaded, kHeavy)), "");
    }
}

}  // namespace
