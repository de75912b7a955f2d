#include "engine/web/Address.h"

#include <cctype>

namespace engine {

std::string addressScheme(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    scheme.reserve(colon);
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::string addressForLog(std::string_view address) {
    std::string out(address.substr(0, address.find_first_of("?#")));
    if (const auto start = out.find("://"); start != std::string::npos) {
        const auto hostEnd = out.find('/', start + 3);
        const auto at = out.rfind('@', hostEnd);
        if (at != std::string::npos && at > start) out.erase(start + 3, at - start - 2);
    }
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

}  // namespace engine
