/*
 * Parses under the caller's limits and, on failure, puts the subject before the reader's reason; a
 * null error pointer just drops the reason.
 */
#include "engine/bundle/BundleJson.h"

namespace engine {

std::optional<nlohmann::ordered_json> parseBundleJson(std::string_view text, std::string_view subject,
                                                      const JsonLimits& limits, std::string* error) {
    std::string why;
    auto doc = JsonSafe::Parse<nlohmann::ordered_json>(text, why, limits);
    if (!doc && error) *error = std::string(subject) + " " + why;
    return doc;
}

}  // namespace engine
