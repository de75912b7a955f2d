#include "engine/web/Address.h"

#include <algorithm>
#include <cctype>
#include <vector>
#include "engine/core/Log.h"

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
    return logSafe(out);
}

namespace {

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

/// Bytes that a web address may carry as they are in its path and query.
bool allowedInAddress(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

std::string encodeAddress(std::string_view address) {
    // Only the part after the authority changes: the path and the query, up to the fragment.
    std::size_t from = 0;
    const std::string scheme = addressScheme(address);
    if (!scheme.empty() && address.substr(scheme.size(), 3) == "://") {
        from = address.find_first_of("/?#", scheme.size() + 3);
        if (from == std::string_view::npos) return std::string(address);
    }
    const std::size_t to = std::min(address.find('#', from), address.size());
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(address.substr(0, from));
    out.reserve(address.size());
    for (std::size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        const bool escape = c == '%' && i + 2 < to && isHex(address[i + 1]) && isHex(address[i + 2]);
        if ((c == '%' && !escape) || (c != '%' && !allowedInAddress(c))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    out.append(address.substr(to));
    return out;
}

namespace {

/// Works out "." and ".." segments of a path that starts with "/".
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    bool trailing = false;
    while (i <= path.size()) {
        const auto next = path.find('/', i);
        const std::string_view seg =
            path.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
        trailing = false;
        if (seg == "..") {
            if (!out.empty()) out.pop_back();
            trailing = true;
        } else if (seg == ".") {
            trailing = true;
        } else if (!(seg.empty() && i == 0)) {
            out.emplace_back(seg);
        }
        if (next == std::string_view::npos) break;
        i = next + 1;
    }
    std::string r;
    for (auto& seg : out) r += "/" + seg;
    if (trailing || r.empty()) r += "/";
    return r;
}

}  // namespace

std::string resolveAddress(std::string_view base, std::string_view reference) {
    while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.front())))
        reference.remove_prefix(1);
    while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back())))
        reference.remove_suffix(1);
    if (!addressScheme(reference).empty()) return std::string(reference);
    const std::string scheme = addressScheme(base);
    if (scheme.empty()) return std::string(reference);
    // The page's parts: "scheme:" "//authority" path "?query" (the fragment dropped).
    std::string_view rest = base.substr(scheme.size() + 1);
    rest = rest.substr(0, rest.find('#'));
    std::string_view authority;
    if (rest.substr(0, 2) == "//") {
        const auto end = rest.find_first_of("/?", 2);
        authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    const auto q = rest.find('?');
    const std::string_view path = rest.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q);
    const std::string head = std::string(base.substr(0, scheme.size() + 1)) + std::string(authority);

    if (reference.empty()) return head + std::string(path) + std::string(query);
    if (reference.substr(0, 2) == "//")
        return std::string(base.substr(0, scheme.size() + 1)) + std::string(reference);
    if (reference.front() == '#')
        return head + std::string(path) + std::string(query) + std::string(reference);
    if (reference.front() == '?') return head + std::string(path) + std::string(reference);
    // Split the reference's own query and fragment from its path before working out dots.
    const auto tailAt = reference.find_first_of("?#");
    const std::string_view refPath = reference.substr(0, tailAt);
    const std::string_view refTail =
        tailAt == std::string_view::npos ? std::string_view() : reference.substr(tailAt);
    std::string merged;
    if (refPath.front() == '/') {
        merged = std::string(refPath);
    } else {
        const auto slash = path.rfind('/');
        merged =
            (slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash + 1))) +
            std::string(refPath);
    }
    return head + removeDotSegments(merged) + std::string(refTail);
}

}  // namespace engine
