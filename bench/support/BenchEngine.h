#pragma once
// What every benchmark needs: a temporary data folder and a quiet headless engine setup.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace bench_support {

/// A data folder of its own, removed when the benchmark ends.
struct BenchDir {
    std::filesystem::path path;
    explicit BenchDir(std::string_view tag = "core")
        : path(std::filesystem::temp_directory_path() /
               ("tessaro-bench-" + std::string(tag) + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
};

/// A headless engine on the source tree's assets that writes no log.
inline engine::EngineOptions quietOptions(const std::filesystem::path& dir) {
    engine::EngineOptions o;
    o.dataDir = dir;
    o.assetsDir = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets";
    o.logToStderr = false;
    o.logToFile = false;
    return o;
}

}  // namespace bench_support
