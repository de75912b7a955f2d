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

TestEngine::TestEngine() : engine(std::make_unique<engine::Engine>(testOptions(dir.path()))) {}

}  // namespace testing_support
