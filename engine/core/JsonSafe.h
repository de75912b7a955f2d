#pragma once
// Reading and writing JSON that comes from outside the program (files, scripts, stored settings,
// the network) without letting the input decide how much stack, time or memory it costs:
//
//  - a text larger than a limit, or nested deeper than a small depth, is refused before anything
//    is built (every recursive walk of a document, such as a copy or a dump, stays shallow);
//  - documents are built in time linear in their size, order-keeping objects included (nlohmann's
//    own parser scans an ordered object's keys on every insert);
//  - error texts say where the text went wrong (byte, line, column) and are valid UTF-8, with the
//    offending bytes replaced, so that they can go into the log and into printed JSON;
//  - every text written is written with invalid UTF-8 replaced by U+FFFD, never thrown.
//
// Use Parse for every JSON text read from outside and Dump for every JSON text written.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// How much outside JSON a reader accepts.
struct JsonLimits {
    /// Nesting of arrays and objects; 1 is a flat array or object.
    std::size_t maxDepth = 16;
    /// Size of the text in bytes.
    std::size_t maxBytes = std::size_t{16} << 20;
};

/// One member of a root object as it stands in the text.
struct JsonMemberSpan {
    std::string key;            // the member's name, decoded
    std::size_t keyOffset = 0;  // where the name's opening quote stands
    std::size_t valueOffset = 0;
    std::size_t valueEnd = 0;  // one past the value's last byte
};

class JsonSafe {
  public:
    JsonSafe() = delete;

    /// Parses outside text. Nothing, with `error` saying why, when the text is over the limits or is
    /// not JSON; `error` is a phrase to follow the thing read ("settings file X " + error), for
    /// example "is not valid JSON at byte 13 (line 1, column 13): syntax error while parsing object
    /// - unexpected end of input; expected string literal". A name repeated within one object keeps
    /// its first place and its last value. Available for nlohmann::json and nlohmann::ordered_json.
    template <class Json = nlohmann::json>
    static std::optional<Json> Parse(std::string_view text, std::string& error,
                                     const JsonLimits& limits = {});

    /// Checks the text as Parse does without building anything; the kind of its root value when
    /// it is fine.
    static std::optional<nlohmann::json::value_t> Check(std::string_view text, std::string& error,
                                                        const JsonLimits& limits = {});

    /// The members of the root object of a text that Check accepted with an object root, in text
    /// order (a repeated name appears each time).
    static std::vector<JsonMemberSpan> RootMembers(std::string_view text);

    /// The text of a document: compact when `indent` is negative. Invalid UTF-8 in strings is
    /// replaced by U+FFFD instead of thrown.
    template <class Json>
    static std::string Dump(const Json& doc, int indent = -1) {
        return doc.dump(indent, ' ', false, Json::error_handler_t::replace);
    }

    /// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values past
    /// U+10FFFF), which is what the JSON reader and writer accept.
    static bool IsValidUtf8(std::string_view text);
    /// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
    static std::string ValidUtf8(std::string_view text);

    /// The name nlohmann gives a kind of value ("object", "array", "number" ...).
    static const char* KindName(nlohmann::json::value_t kind);
};

}  // namespace engine
