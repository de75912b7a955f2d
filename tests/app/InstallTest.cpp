// `cmake --install` lays the game out under a prefix, and the installed game runs from there on
// the installed assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/AtomicFile.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using testing_support::runProgram;

namespace {

class InstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<testing_support::TempDir>();
        install_ =
            runProgram(TESSARO_CMAKE, {"--install", TESSARO_BINARY_DIR, "--prefix", prefix().string()});
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static fs::path prefix() { return dir_->path() / "prefix"; }
    static fs::path data() { return dir_->path() / "data"; }

    // One install per test program run, shared by its cases.
    static inline std::unique_ptr<testing_support::TempDir> dir_;
    static inline testing_support::ProgramRun install_;
};

TEST_F(InstallTest, PutsTheGameItsAssetsTheDesktopEntryAndTheIconUnderThePrefix) {
    ASSERT_EQ(install_.code, 0) << install_.out;
    for (const char* file :
         {"bin/tessaro", "share/applications/tessaro.desktop", "share/icons/hicolor/256x256/apps/tessaro.png",
          "share/icons/hicolor/16x16/apps/tessaro.png", "share/tessaro/assets/settings.json",
          "share/tessaro/assets/Resources/Json/save.json",
          "share/tessaro/assets/Resources/Sprites/Icon/AppIcon_64.png",
          "share/tessaro/assets/Resources/Sounds/Music.ogg", "lib/tessaro/tessaro-video.so"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    // The web view module, where the build has WebKitGTK.
    EXPECT_EQ(fs::is_regular_file(prefix() / "lib/tessaro/tessaro-webkit.so"), TESSARO_HAVE_WEBKIT == 1);
    // The studio's dev-server content is no part of the game.
    EXPECT_FALSE(fs::exists(prefix() / "share/tessaro/assets/dev-server"));

    std::string entry;
    ASSERT_TRUE(engine::readFile(prefix() / "share/applications/tessaro.desktop", entry));
    for (const char* line :
         {"[Desktop Entry]", "\nType=Application\n", "\nExec=tessaro\n", "\nIcon=tessaro\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST_F(InstallTest, InstalledGameRunsOnTheInstalledAssets) {
    ASSERT_EQ(install_.code, 0) << install_.out;
    const std::string exe = (prefix() / "bin/tessaro").string();
    const fs::path shot = dir_->path() / "shot.png";
    auto run = runProgram(
        exe, {"--headless", "--data-dir", data().string(), "--frames", "5", "--screenshot", shot.string()});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(fs::is_regular_file(shot));

    // The installed settings are the ones read: damaged, the run names the installed file.
    const fs::path settings = prefix() / "share/tessaro/assets/settings.json";
    std::string good;
    ASSERT_TRUE(engine::readFile(settings, good));
    ASSERT_TRUE(engine::writeFileAtomically(settings, "{ not json"));
    auto broken = runProgram(exe, {"--headless", "--data-dir", data().string(), "--frames", "1"});
    EXPECT_NE(broken.out.find(settings.string()), std::string::npos) << broken.out;
    ASSERT_TRUE(engine::writeFileAtomically(settings, good));
}

}  // namespace
