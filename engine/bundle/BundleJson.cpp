#include "engine/bundle/BundleJson.h"

namespace engine {

namespace {
struct TooDeep {};
}  // namespace

std::optional<nlohmann::ordered_json> parseBundleJson(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    try {
        auto limit = [](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
            using E = nlohmann::ordered_json::parse_event_t;
            if ((event == E::object_start || event == E::array_start) && depth >= kBundleJsonMaxDepth)
                throw TooDeep{};
            return true;
        };
        return nlohmann::ordered_json::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep&) {
        return fail("nested deeper than " + std::to_string(kBundleJsonMaxDepth) + " levels");
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the tag.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        return fail("not JSON (" + what + ")");
    }
}

}  // namespace engine
