// A windowed game that shows no web view and no video loads neither WebKitGTK (nor GTK) nor
// FFmpeg, nor the modules that bring them: the web view module waits for the first web page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/LoadedLibraries.h"
#include "support/TestEngine.h"

namespace {

TEST(StartLibrariesWindow, AWindowedRunWithoutWebViewOrVideoLoadsNeitherWebKitNorFfmpeg) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display (ctest runs it under Xvfb)";
    testing_support::TempDir dir;
    auto run = testing_support::runRecordingLoads(
        std::string(TESSARO_BINARY_DIR) + "/app/tessaro",
        {"--data-dir", (dir.path() / "data").string(), "--size", "540x960", "--frames", "90"},
        dir.path() / "ld",
        // The system's GL driver, unloaded at exit, leaves a few hundred bytes that the leak check
        // cannot name; what this test looks at is what was loaded.
        {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    EXPECT_EQ(run.code, 0) << run.stderrText;
    ASSERT_FALSE(testing_support::withPrefix(run.loaded, {"libX11"}).empty())
        << "the linker's record is read";
    std::string heavy;
    for (const auto& f : testing_support::withPrefix(
             run.loaded, {"libavcodec", "libavformat", "libswscale", "libwebkit2gtk", "libjavascriptcoregtk",
                          "libgtk-3", "tessaro-video.so", "tessaro-webkit.so"}))
        heavy += f + " ";
    EXPECT_EQ(heavy, "");
}

}  // namespace
