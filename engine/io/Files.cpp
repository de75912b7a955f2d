#include "engine/io/Files.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"

namespace engine {

namespace fs = std::filesystem;

const fs::path& Files::persistentDataPath() const {
    return engine_.dataDir();
}

const fs::path& Files::assetsPath() const {
    return engine_.assetsDir();
}

std::string Files::assetsAddress() const {
    std::string a = fileAddress(engine_.assetsDir());
    while (a.size() > std::string_view("file:///").size() && a.back() == '/') a.pop_back();
    return a;
}

std::string Files::fileAddress(const fs::path& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) abs = path;
    return "file://" + abs.lexically_normal().string();
}

namespace {

template <class Keep>
std::vector<fs::path> listing(Log& log, const fs::path& folder, Keep keep) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return out;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        log.error("Cannot list the folder " + folder.string() + ": " + ec.message());
        return out;
    }
    for (const fs::directory_entry& entry : it) {
        std::error_code kindError;
        if (keep(entry, kindError)) out.push_back(entry.path());
    }
    return out;
}

}  // namespace

std::vector<fs::path> Files::listFiles(const fs::path& folder) {
    return listing(engine_.log(), folder,
                   [](const fs::directory_entry& e, std::error_code& ec) { return e.is_regular_file(ec); });
}

std::vector<fs::path> Files::listFolders(const fs::path& folder) {
    return listing(engine_.log(), folder,
                   [](const fs::directory_entry& e, std::error_code& ec) { return e.is_directory(ec); });
}

bool Files::fileExists(const fs::path& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::folderExists(const fs::path& path) const {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Files::createFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code check;
    if (fs::is_directory(path, check)) return true;
    engine_.log().error("Cannot create the folder " + path.string() + ": " +
                        (ec ? ec.message() : std::string("a file of that name is in the way")));
    return false;
}

bool Files::deleteFolder(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status)) {
        engine_.log().error("Cannot delete the folder " + path.string() + ": it is not a folder");
        return false;
    }
    const fs::path abs = fs::absolute(path, ec).lexically_normal();
    if (abs == abs.root_path()) {
        engine_.log().error("Refusing to delete the root folder " + path.string());
        return false;
    }
    // remove_all does not follow symbolic links inside the folder: only their links go.
    fs::remove_all(path, ec);
    if (ec) {
        engine_.log().error("Cannot delete the folder " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool Files::deleteFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status)) {
        engine_.log().error("Cannot delete the file " + path.string() + ": it is a folder");
        return false;
    }
    if (!fs::remove(path, ec) || ec) {
        engine_.log().error("Cannot delete the file " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool Files::writeBytes(const fs::path& path, std::string_view bytes) {
    std::string why;
    if (!writeFileAtomically(path, bytes, &why)) {
        engine_.log().error("Cannot write " + path.string() + ": " + why);
        return false;
    }
    return true;
}

std::optional<std::string> Files::readBytes(const fs::path& path) {
    std::string data;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !readFile(path, data)) {
        engine_.log().error("Cannot read " + path.string());
        return std::nullopt;
    }
    return data;
}

}  // namespace engine
