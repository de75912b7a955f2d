// FFmpeg and WebKitGTK are mapped on first use only: this program links neither, a headless game
// start (the home screen and a level played for a while) maps neither, the first video opens the
// video module and plays, and without the module a video fails with the reason in the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/LoadableModule.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "progress/LevelSelector.h"
#include "scenes/GameScenes.h"
#include "support/LoadedLibraries.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using testing_support::mappedLibraries;
using testing_support::withPrefix;

namespace {

// The libraries behind the video module and the web view module, and the modules themselves.
const std::vector<std::string_view> kHeavy = {"libavcodec", "libavformat",      "libavutil",
                                              "libswscale", "libwebkit2gtk",    "libjavascriptcoregtk",
                                              "libgtk-3",   "tessaro-video.so", "tessaro-webkit.so"};

const std::string kClip =
    (fs::path(TESSARO_SOURCE_DIR) / "assets/dev-server/VideoMoreapps/videos/marblerush.mp4").string();

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += n + " ";
    return s;
}

/// Sets an environment variable for the life of a test.
struct ScopedEnv {
    std::string name;
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};

// First in its suite: no case before it in the process has opened a module.
TEST(LoadOnFirstUse, AGameStartThatPlaysNoVideoMapsNeitherFfmpegNorWebKit) {
    EXPECT_EQ(joined(withPrefix(mappedLibraries(), kHeavy)), "") << "linked into the program";
    testing_support::TestEngine te;
    engine::Engine& e = *te;
    tessaro::RegisterGameScenes(e);
    e.setRendering(true);
    e.loadSceneNow("HomeScene");
    e.runFrames(120);
    tessaro::LevelSelector::SELECTED_LEVEL = 3;
    e.loadSceneNow("PlayScene");
    e.runFrames(120);
    EXPECT_EQ(joined(withPrefix(mappedLibraries(), kHeavy)), "") << "mapped by the start";
}

TEST(LoadOnFirstUse, TheFirstVideoOpensTheVideoModuleAndDecodes) {
    ASSERT_TRUE(withPrefix(mappedLibraries(), {"libavcodec", "tessaro-video.so"}).empty());
    engine::VideoDecoder decoder(kClip, {});
    ASSERT_TRUE(decoder.waitPrepared(std::chrono::seconds(20))) << decoder.error();
    auto frame = decoder.takeUpTo(0.0, std::chrono::seconds(5));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rgba.size(), static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4);
    EXPECT_GT(frame->width, 0);
    EXPECT_EQ(decoder.info().codec.empty(), false);
    const auto mapped = mappedLibraries();
    EXPECT_EQ(withPrefix(mapped, {"tessaro-video.so"}).size(), 1u);
    EXPECT_FALSE(withPrefix(mapped, {"libavcodec"}).empty());
    EXPECT_TRUE(withPrefix(mapped, {"libwebkit2gtk", "tessaro-webkit.so"}).empty());
}

TEST(LoadOnFirstUse, WithoutTheVideoModuleAVideoFailsWithTheReasonInTheLog) {
    // (ctest runs each suite in a process of its own, its cases in the order written: the
    // case before this one has mapped the module already.)
    const auto mappedBefore = withPrefix(mappedLibraries(), {"libavcodec", "tessaro-video.so"});
    testing_support::TempDir empty;
    ScopedEnv dir("TESSARO_MODULE_DIR", empty.path().string());
    ASSERT_EQ(engine::LoadableModule::searchFolders(), std::vector<fs::path>{empty.path()});
    std::string why;
    EXPECT_FALSE(engine::LoadableModule::open(engine::kVideoModuleFile, why));
    EXPECT_NE(why.find("tessaro-video.so is not installed (looked in " + empty.path().string() + ")"),
              std::string::npos)
        << why;

    testing_support::TestEngine te;
    engine::Engine& e = *te;
    auto& player = e.createObject("Screen").addComponent<engine::VideoPlayer>();
    int errors = 0;
    player.errorReceived().addListener([&](const std::string&) { ++errors; });
    player.setUrl(kClip);
    player.prepare();
    for (int i = 0; i < 600 && errors == 0; ++i) {
        e.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(player.isPrepared());
    EXPECT_TRUE(e.log().contains("VideoPlayer: cannot play " + kClip +
                                 ": video decoding is not available: tessaro-video.so is not installed"))
        << player.error();
    EXPECT_EQ(withPrefix(mappedLibraries(), {"libavcodec", "tessaro-video.so"}), mappedBefore);
}

TEST(LoadOnFirstUse, ModulesAreLookedForBesideTheProgramThenInAnInstalledGamesLibFolder) {
    unsetenv("TESSARO_MODULE_DIR");
    const auto folders = engine::LoadableModule::searchFolders();
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders[0], exe.parent_path());
    EXPECT_EQ(folders[1], exe.parent_path().parent_path() / "lib" / "tessaro");
    EXPECT_TRUE(fs::is_regular_file(folders.back() / engine::kVideoModuleFile)) << folders.back();
}

}  // namespace
