#include "support/TestEngine.h"

#include <unistd.h>

#include <random>

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("tessaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directories(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

engine::EngineOptions testOptions(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.assetsDir = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets";
    o.logToStderr = false;
    return o;
}

std::filesystem::path assetsWithOwnLevelFile(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    fs::path source = fs::path(TESSARO_SOURCE_DIR) / "assets";
    fs::path assets = root / "assets";
    fs::create_directories(assets / "Resources" / "Json");
    // Folders are the source tree's (pictures, sounds, dev-server content), linked; files at the
    // top (settings) are copies, so a test that writes one never touches the source tree. The
    // localisation table stays out: a test that wants one writes its own.
    for (auto& entry : fs::directory_iterator(source)) {
        const fs::path name = entry.path().filename();
        if (name == "Resources") continue;
        if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), assets / name);
        else
            fs::copy_file(entry.path(), assets / name);
    }
    for (auto& entry : fs::directory_iterator(source / "Resources"))
        if (entry.is_directory() && entry.path().filename() != "Json")
            fs::create_directory_symlink(entry.path(), assets / "Resources" / entry.path().filename());
    return assets;
}

TestEngine::TestEngine() : engine(std::make_unique<engine::Engine>(testOptions(dir.path()))) {}

}  // namespace testing_support
