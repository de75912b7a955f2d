#include "engine/web/WebForm.h"

#include <curl/curl.h>

#include <memory>

namespace engine {

std::string WebForm::escape(const std::string& text) {
    if (text.empty()) return {};
    // libcurl keeps the unreserved URL characters and percent-encodes every other byte.
    std::unique_ptr<char, decltype(&curl_free)> out(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    return out ? std::string(out.get()) : std::string();
}

std::string WebForm::encoded() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        if (!out.empty()) out += '&';
        out += escape(name);
        out += '=';
        out += escape(value);
    }
    return out;
}

}  // namespace engine
