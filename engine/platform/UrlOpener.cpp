#include "engine/platform/UrlOpener.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/web/Address.h"

namespace engine {

bool isOpenableAddress(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return false;
    const std::string scheme = addressScheme(address);
    const std::string_view rest = address.substr(scheme.size());
    if (scheme == "http" || scheme == "https" || scheme == "market")
        return rest.substr(0, 3) == "://" && rest.size() > 3;
    if (scheme == "mailto") return rest.size() > 1;
    return false;
}

std::string findProgram(std::string_view program) {
    if (program.empty()) return {};
    const std::string name(program);
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view entry = dirs.substr(0, colon);
        const std::string dir =
            entry.empty() ? std::string(1, '.') : std::string(entry);  // "" is the current folder
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        std::string candidate;
        candidate.reserve(dir.size() + 1 + name.size());
        candidate.append(dir).append(1, '/').append(name);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace engine
