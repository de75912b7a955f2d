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
    // Everything else is the source tree's: settings, pictures, sounds.
    for (auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "Resources") fs::create_symlink(entry.path(), assets / entry.path().filename());
    for (auto& entry : fs::directory_iterator(source / "Resources"))
        if (entry.path().filename() != "Json")
            fs::create_symlink(entry.path(), assets / "Resources" / entry.path().filename());
    return assets;
}

TestEngine::TestEngine() : engine(std::make_unique<engine::Engine>(testOptions(dir.path()))) {}

}  // namespace testing_support
