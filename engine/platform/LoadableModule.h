#pragma once
// LoadableModule: a shared module of this program, opened with dlopen the first time the feature
// in it is used. Features that need heavy libraries (FFmpeg for video, WebKitGTK for the web view)
// are built as such modules, so that a start that never plays a video or shows a web view never
// maps those libraries.
//
// A module is looked for in the folder named by the environment variable TESSARO_MODULE_DIR when
// it is set (and only there), else beside the executable, then in PREFIX/lib/tessaro of an
// installed game (PREFIX/bin/tessaro), then in the build tree's module folder. Once opened it stays
// mapped until the process ends (RTLD_NODELETE): the libraries under it start threads and keep
// state that cannot be unloaded. Any thread; dlopen is thread-safe.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LoadableModule {
  public:
    /// Opens the module file `fileName` ("tessaro-video.so") from the first search folder that
    /// holds it. Null, with the reason in `why` (the folders looked in, or dlopen's own message),
    /// when it cannot be opened.
    static std::unique_ptr<LoadableModule> open(std::string_view fileName, std::string& why);
    /// The folders `open` looks in, in order.
    static std::vector<std::filesystem::path> searchFolders();

    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;
    ~LoadableModule();

    /// The file that was opened.
    const std::filesystem::path& path() const { return path_; }
    /// The address of an exported symbol; null, with the reason in `why`, when there is none.
    void* symbol(const char* name, std::string& why) const;
    /// An exported function, typed by the caller (who knows its signature from the module's header).
    template <class Fn>
    Fn* function(const char* name, std::string& why) const {
        return reinterpret_cast<Fn*>(symbol(name, why));
    }

  private:
    LoadableModule(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::filesystem::path path_;
};

}  // namespace engine
