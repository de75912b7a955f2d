#pragma once
// Test helpers: a headless engine in its own temporary data folder.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace testing_support {

/// A fresh temporary folder, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Options for a headless test engine: quiet, its own data folder, the source tree's assets.
engine::EngineOptions testOptions(const std::filesystem::path& dataDir);

/// A built-in assets folder under `root` whose level file the test writes itself (at
/// Resources/Json/save.json); the source tree's folders (pictures, sounds) are linked and its
/// settings copied; no localisation table (write one there when a test needs it). Returns the
/// assets folder.
std::filesystem::path assetsWithOwnLevelFile(const std::filesystem::path& root);

/// A headless engine with its own data folder.
struct TestEngine {
    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    TestEngine();
    engine::Engine& operator*() { return *engine; }
    engine::Engine* operator->() { return engine.get(); }
};

}  // namespace testing_support
