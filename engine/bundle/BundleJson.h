#pragma once
// Reading the JSON documents inside a bundle (its manifest, its scene descriptions): a parse that
// refuses nesting deeper than a bound and reports the reason instead of throwing.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a bundle's JSON documents.
inline constexpr int kBundleJsonMaxDepth = 128;

/// The document, or nothing with the reason in `error` ("not JSON: ...", "nested deeper than 128").
std::optional<nlohmann::ordered_json> parseBundleJson(std::string_view text, std::string* error);

}  // namespace engine
