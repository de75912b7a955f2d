#pragma once
// Reading the JSON documents inside a bundle (its manifest, its scene descriptions): they come from
// outside, so they go through the engine's safe reader (JsonSafe) under limits of their own, and
// the reason is reported instead of thrown.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/JsonSafe.h"

namespace engine {

/// A manifest is flat: the root object, its asset list and the assets in it (other members are
/// ignored, but still read under this depth).
inline constexpr JsonLimits kManifestJsonLimits{.maxDepth = 16, .maxBytes = std::size_t{4} << 20};
/// A scene description nests two levels per generation of children (the object and its
/// "children" array) and a few more inside an object; this leaves room for the description's own,
/// clearer check on the nesting of children.
inline constexpr JsonLimits kSceneJsonLimits{.maxDepth = 72, .maxBytes = std::size_t{16} << 20};

/// The document, or nothing with `subject` and the reason in `error` ("manifest.json is not valid
/// JSON at byte 3 (line 1, column 3): ...", "... is nested deeper than 16 levels ...").
std::optional<nlohmann::ordered_json> parseBundleJson(std::string_view text, std::string_view subject,
                                                      const JsonLimits& limits, std::string* error);

}  // namespace engine
