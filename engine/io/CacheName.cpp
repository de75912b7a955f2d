#include "engine/io/CacheName.h"

namespace engine {

std::string CacheName::problem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxLength)
        return "the name is " + std::to_string(name.size()) + " bytes long (at most " +
               std::to_string(kMaxLength) + ")";
    if (name == "." || name == "..") return "the name \"" + std::string(name) + "\" is a folder reference";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "the name holds a path separator";
        if (u == 0) return "the name holds a NUL character";
        if (u < 0x20 || u == 0x7f) return "the name holds a control character";
    }
    return {};
}

std::optional<std::filesystem::path> CacheName::resolve(const std::filesystem::path& folder,
                                                        std::string_view name, std::string* why) {
    std::string p = problem(name);
    if (!p.empty()) {
        if (why) *why = std::move(p);
        return std::nullopt;
    }
    return folder / std::filesystem::path(std::string(name));
}

std::string CacheName::lastSegment(std::string_view address) {
    const auto slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

}  // namespace engine
