#include "engine/platform/LoadableModule.h"

#include <dlfcn.h>

#include <cstdlib>

namespace engine {

namespace fs = std::filesystem;

std::vector<fs::path> LoadableModule::searchFolders() {
    if (const char* dir = std::getenv("TESSARO_MODULE_DIR"); dir && *dir) return {fs::path(dir)};
    std::vector<fs::path> folders;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        folders.push_back(exe.parent_path());
        folders.push_back(exe.parent_path().parent_path() / "lib" / "tessaro");
    }
#ifdef TESSARO_MODULE_BUILD_DIR
    folders.emplace_back(TESSARO_MODULE_BUILD_DIR);
#endif
    return folders;
}

std::unique_ptr<LoadableModule> LoadableModule::open(std::string_view fileName, std::string& why) {
    std::string looked;
    for (const fs::path& folder : searchFolders()) {
        const fs::path file = folder / fileName;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            looked += (looked.empty() ? "" : ", ") + folder.string();
            continue;
        }
        dlerror();
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* message = dlerror();
            why = "cannot open " + file.string() + ": " + (message ? message : "unknown error");
            return nullptr;
        }
        return std::unique_ptr<LoadableModule>(new LoadableModule(handle, file));
    }
    why = std::string(fileName) + " is not installed (looked in " + looked + ")";
    return nullptr;
}

LoadableModule::~LoadableModule() {
    dlclose(handle_);  // the module itself stays mapped (RTLD_NODELETE)
}

void* LoadableModule::symbol(const char* name, std::string& why) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* message = dlerror();
        why = path_.string() + " has no " + name + (message ? std::string(" (") + message + ")" : "");
    }
    return address;
}

}  // namespace engine
