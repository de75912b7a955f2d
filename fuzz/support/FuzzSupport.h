#pragma once
// Helpers shared by the fuzz targets: a private temporary folder per fuzzing process, whole-file
// writes, a quiet headless engine, and a check that stops the fuzzer on a broken promise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace fuzzing {

/// Stops the fuzzer with the reason when a promise of the code under test does not hold.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/// A folder of this process under $TMPDIR (scripts/fuzz points it into the build folder), removed
/// when the process ends normally.
class Scratch {
  public:
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaro-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline Scratch& scratch() {
    static Scratch s;
    return s;
}

inline void writeWhole(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "the scratch file could be written");
}

/// A headless engine with its data in `dataDir`, the source tree's assets, no log output, and no
/// way to reach anything outside the machine (network reported off, servers on a closed port, the
/// address opener a program that does nothing).
inline std::unique_ptr<engine::Engine> quietEngine(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    engine::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.assetsDir = std::filesystem::path(TESSARO_SOURCE_DIR) / "assets";
    o.logToStderr = false;
    o.logToFile = false;
    auto e = std::make_unique<engine::Engine>(o);
    auto& c = e->config();
    c.set("network", "off");
    c.set("url_opener", "true");
    for (const char* key : {"web_server_url", "storage_server_url", "storage_host_prefix"})
        c.set(key, "http://127.0.0.1:9");
    c.set("analytics_ingest_url", "http://127.0.0.1:9/analytics/batch");
    c.set("web_connect_timeout", 1.0);
    c.set("web_timeout", 1.0);
    return e;
}

}  // namespace fuzzing
