#pragma once
// Files: the persistent data folder, the built-in assets folder and their file addresses, folder
// listings and whole-file writes. Failures are logged as clear lines and answered with false or
// an empty value; nothing is thrown. Main thread only.
//
//   auto& files = engine.require<Files>();
//   files.writeText(files.persistentDataPath() / "notes.txt", "hello");

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Module.h"

namespace engine {

class Engine;

class Files : public Module {
  public:
    explicit Files(Engine& engine) : engine_(engine) {}

    /// The folder private to the app that survives updates (see EngineOptions::dataDir).
    const std::filesystem::path& persistentDataPath() const;
    /// The read-only folder of built-in assets (see EngineOptions::assetsDir).
    const std::filesystem::path& assetsPath() const;
    /// The file address of the built-in assets folder: "file://" and its absolute path, without
    /// a trailing slash ("file:///opt/tessaro/assets").
    std::string assetsAddress() const;

    /// "file://" followed by the absolute form of the path.
    static std::string fileAddress(const std::filesystem::path& path);

    /// The regular files directly inside the folder, full paths, in the order the file system
    /// lists them. Empty (and logged) when the folder cannot be read; empty without a line when
    /// it does not exist.
    std::vector<std::filesystem::path> listFiles(const std::filesystem::path& folder);
    /// The folders directly inside the folder, in the file system's order.
    std::vector<std::filesystem::path> listFolders(const std::filesystem::path& folder);

    bool fileExists(const std::filesystem::path& path) const;
    bool folderExists(const std::filesystem::path& path) const;
    /// Creates the folder and every missing parent. True when it exists afterwards.
    bool createFolder(const std::filesystem::path& path);
    /// Deletes the folder with everything inside. True when it is gone afterwards (also when it
    /// never existed). Refuses (false) a path that is a file, and the root folder.
    bool deleteFolder(const std::filesystem::path& path);
    /// Deletes one file; true when it is gone afterwards.
    bool deleteFile(const std::filesystem::path& path);

    /// Writes the bytes so that readers see the old file or the new one, never a part: temporary
    /// file, flush to disk, rename. Missing parent folders are created.
    bool writeBytes(const std::filesystem::path& path, std::string_view bytes);
    /// Writes UTF-8 text the same way; no byte-order mark is added.
    bool writeText(const std::filesystem::path& path, std::string_view text) {
        return writeBytes(path, text);
    }
    /// The whole file, or nothing (logged) when it cannot be read.
    std::optional<std::string> readBytes(const std::filesystem::path& path);

  private:
    Engine& engine_;
};

}  // namespace engine
