// Outside JSON: documents built as nlohmann's own parser builds them, texts over the size or depth
// limits refused before anything is built, error texts that say where and stay valid UTF-8, the
// members of a root object found in the text, and writing that replaces invalid UTF-8.
#include "engine/core/JsonSafe.h"

#include <gtest/gtest.h>

using engine::JsonLimits;
using engine::JsonSafe;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The inner text wrapped in depth arrays: nested(2) gives [[1]].
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

TEST(JsonSafe, BuildsWhatTheLibraryBuilds) {
    std::string many = "{";
    // Names repeat after 250 members, so k0 to k49 occur twice. k0 must keep its first place but
    // end with the value 250.
    for (int i = 0; i < 300; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i % 250) + "\":" + std::to_string(i);
    many += "}";
    const std::string texts[] = {
        R"({"b":1,"a":[true,false,null,"x",-2,18446744073709551615,2.5e-3],"c":{"d":{}}})",
        R"({"a":1,"b":2,"a":3})",  // a repeated name: its first place, its last value
        many,                      // a repeated name in a large object
        R"([[],{},"\u00e9\ud83d\ude00",  -0.0 ])",
        R"("text")",
        "  42  ",
    };
    for (const auto& text : texts) {
        std::string error;
        auto ordered = JsonSafe::Parse<ordered_json>(text, error);
        ASSERT_TRUE(ordered) << text << ": " << error;
        EXPECT_EQ(*ordered, ordered_json::parse(text)) << text;
        // Equality alone would miss some differences, since -0.0 equals 0.0 and 1 equals 1.0. The
        // written text tells them apart and shows the member order as well.
        EXPECT_EQ(ordered->dump(), ordered_json::parse(text).dump()) << "member order of " << text;
        auto plain = JsonSafe::Parse<json>(text, error);
        ASSERT_TRUE(plain) << text << ": " << error;
        EXPECT_EQ(*plain, json::parse(text)) << text;
    }
}

// Both entry points are held to the same refusals: Parse, which builds a document, and Check,
// which reports the kind of the root value.
TEST(JsonSafe, RefusesWithOneClearPhrase) {
    struct Case {
        const char* what;
        std::string text;
        // The depth comes first, then the size in bytes: {2, 1000} tests the depth and {16, 6} the
        // size. Empty braces take the defaults.
        JsonLimits limits;
        std::string expect;  // the start of the error
    };
    // C3 opens a two-byte character, but 28 cannot continue it. That second byte is the fifteenth
    // of the text, and the error points there.
    std::string invalidUtf8 = "{\"name\": \"caf\xC3\x28\"}";
    // A parser message quotes the last token read, which here is over 5000 bytes long and ends in
    // a raw FF. It tests both the length bound and the UTF-8 check on the error.
    std::string longToken = "[\"" + std::string(5000, 'x') + "\xFF\"]";
    const Case cases[] = {
        {"nested 100000 deep",
         nested(100000),
         {},
         "is nested deeper than 16 levels (at byte 17, line 1, column 17)"},
        {"objects nested past the limit",
         R"({"a":{"b":{"c":1}}})",
         {2, 1000},
         "is nested deeper than 2 levels (at byte 11"},
        {"deep on a later line",
         "[\n [\n  [[1]]]]",
         {3, 1000},
         "is nested deeper than 3 levels (at byte 9, line 3, column 4)"},
        {"over the size limit", "[1,2,3]", {16, 6}, "is 7 bytes, more than the limit of 6 bytes"},
        {"cut short",
         R"({"Coins": 5, "LastLe)",
         {},
         "is not valid JSON at byte 21 (line 1, column 21): syntax error while parsing object key - invalid "
         "string: missing closing quote"},
        {"cut short after a line break",
         "{\n\"a\": ",
         {},
         "is not valid JSON at byte 8 (line 2, column 6): syntax error while parsing value - unexpected end "
         "of input"},
        {"empty",
         "",
         {},
         "is not valid JSON at byte 1 (line 1, column 1): syntax error while parsing value - unexpected end "
         "of input"},
        {"trailing text", "{} x", {}, "is not valid JSON at byte 4"},
        {"number out of range",
         "[1e999]",
         {},
         "is not valid JSON at byte 6 (line 1, column 6): number overflow parsing '1e999'"},
        {"invalid UTF-8", invalidUtf8, {}, "is not valid JSON at byte 15"},
        {"long token with raw bytes", longToken, {}, "is not valid JSON at byte"},
    };
    for (const Case& c : cases) {
        // Separate strings, so that Check has to produce the message itself and cannot pass on
        // what Parse left behind.
        std::string error, checkError;
        EXPECT_FALSE(JsonSafe::Parse<ordered_json>(c.text, error, c.limits)) << c.what;
        EXPECT_EQ(error.substr(0, c.expect.size()), c.expect) << c.what << ": " << error;
        EXPECT_TRUE(JsonSafe::IsValidUtf8(error)) << c.what;
        EXPECT_LT(error.size(), 300u) << c.what << ": " << error;
        EXPECT_FALSE(JsonSafe::Check(c.text, checkError, c.limits)) << c.what;
        EXPECT_EQ(checkError, error) << c.what;
    }
}

TEST(JsonSafe, DepthCountsBracketsOutsideStringsOnly) {
    std::string error;
    // The escaped quote does not end the string, so the braces after it are still text and the
    // whole document is one level deep.
    std::string brackets = "[\"" + std::string(1000, '[') + "\\\"{{{\"]";
    EXPECT_TRUE(JsonSafe::Parse<json>(brackets, error)) << error;
    EXPECT_TRUE(JsonSafe::Parse<json>(nested(16), error)) << error;
    // The limit is inclusive: sixteen levels pass and the seventeenth is refused.
    EXPECT_FALSE(JsonSafe::Parse<json>(nested(17), error));
    EXPECT_EQ(JsonSafe::Check(nested(16), error), json::value_t::array);
    EXPECT_EQ(JsonSafe::Check(R"({"a":1})", error), json::value_t::object);
    EXPECT_EQ(JsonSafe::Check("7", error), json::value_t::number_unsigned);
}

TEST(JsonSafe, RootMembersPointAtEachValueInTheText) {
    const std::string texts[] = {
        R"({"Level1":{"a":[1,"}]"]},"Level2":"x","Level3":-1.5e3,"Level4":null})",
        " {\n \"Level\\u0031\" :\t[ {\"\\\"\": \"{\" } ] , \"b\\\\\":true\r\n}\n",
        R"({"a":1,"a":{"b":2}})",
        "{}",
    };
    for (const auto& text : texts) {
        std::string error;
        ASSERT_EQ(JsonSafe::Check(text, error), json::value_t::object) << text << error;
        auto spans = JsonSafe::RootMembers(text);
        // Every name and value, in text order, as a parse of the whole text sees them.
        std::vector<std::pair<std::string, json>> seen;
        for (auto& s : spans) {
            EXPECT_EQ(text[s.keyOffset], '"') << text;
            // valueEnd is one past the last byte of the value. The parse throws if the span cuts
            // the value short or takes in the comma or brace after it.
            auto v = json::parse(text.substr(s.valueOffset, s.valueEnd - s.valueOffset));
            seen.emplace_back(s.key, v);
        }
        ordered_json whole = ordered_json::parse(text);
        ordered_json rebuilt = ordered_json::object();
        // A repeated name has a span for each occurrence. Assigning them in text order keeps the
        // first place and the last value, so {"a":1,"a":{"b":2}} gives {"a":{"b":2}}, as parsing
        // the whole text does.
        for (auto& [k, v] : seen) rebuilt[k] = v;
        EXPECT_EQ(rebuilt.dump(), whole.dump()) << text;
    }
}

TEST(JsonSafe, InvalidUtf8IsReplacedNeverThrown) {
    struct Case {
        std::string in, out;
    };
    // U+FFFD, the replacement character, as its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each byte of an impossible sequence gets its own mark, so the surrogate gives three, while a
    // valid start that is cut short gives one for all its bytes. Some literals are split because a
    // hex escape takes in the hex digits that follow, and a and b are such digits.
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC0\x80", fffd + fffd},                        // overlong NUL
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"end \xE2\x82", "end " + fffd},                  // cut short
        {"\xE2\x82"
         "a\xE2",
         fffd + "a" + fffd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonSafe::ValidUtf8(c.in), c.out) << c.in;
        // A text counts as valid exactly when the replacement leaves it unchanged.
        EXPECT_EQ(JsonSafe::IsValidUtf8(c.in), c.in == c.out) << c.in;
        json doc = {{"log", c.in}};
        if (c.in != c.out) {
            EXPECT_THROW((void)doc.dump(), json::type_error) << "the library alone throws";
        }
        std::string text = JsonSafe::Dump(doc);
        EXPECT_TRUE(JsonSafe::IsValidUtf8(text));
        // Reading the output back shows that the replacement is in the written value itself and
        // that the rest of the text is kept.
        EXPECT_EQ(json::parse(text)["log"], c.out);
    }
}
