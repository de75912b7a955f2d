#include "engine/core/JsonSafe.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

using nlohmann::json;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kMaxQuotedToken = 40;  // bytes of the offending token kept in a message

// The offset of the bracket that opens nesting level maxDepth + 1, or kNone. Strings are skipped
// with their escapes, so brackets inside them do not count; for any text the parser accepts this
// is exactly the parser's nesting.
std::size_t firstTooDeep(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) return i;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return kNone;
}

std::string lineAndColumn(std::string_view text, std::size_t byte) {
    // nlohmann counts bytes from 1; the line and column are those of that byte.
    std::size_t upto = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < upto; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(byte - lineStart);
}

// nlohmann's message without its "[json.exception...] parse error at line 1, column 5: " prefix,
// with a long offending token cut short and raw bytes made valid UTF-8.
std::string reason(const std::string& what) {
    std::string s = what;
    if (s.rfind("[json.exception.", 0) == 0) {
        auto close = s.find("] ");
        if (close != std::string::npos) s.erase(0, close + 2);
    }
    if (s.rfind("parse error", 0) == 0) {
        auto colon = s.find(": ");
        if (colon != std::string::npos) s.erase(0, colon + 2);
    }
    const std::string marker = "last read: '";
    auto at = s.find(marker);
    if (at != std::string::npos) {
        std::size_t start = at + marker.size();
        std::size_t end = s.rfind('\'');
        if (end != std::string::npos && end > start && end - start > kMaxQuotedToken)
            s = s.substr(0, start + kMaxQuotedToken) + "...'";
    }
    return JsonSafe::ValidUtf8(s);
}

std::string sizeProblem(std::string_view text, const JsonLimits& limits) {
    if (text.size() <= limits.maxBytes) return {};
    return "is " + std::to_string(text.size()) + " bytes, more than the limit of " +
           std::to_string(limits.maxBytes) + " bytes";
}

std::string depthProblem(std::string_view text, const JsonLimits& limits) {
    std::size_t at = firstTooDeep(text, limits.maxDepth);
    if (at == kNone) return {};
    return "is nested deeper than " + std::to_string(limits.maxDepth) + " levels (at byte " +
           std::to_string(at + 1) + ", " + lineAndColumn(text, at + 1) + ")";
}

std::string syntaxProblem(std::string_view text, std::size_t position, const std::string& what) {
    return "is not valid JSON at byte " + std::to_string(position) + " (" + lineAndColumn(text, position) +
           "): " + reason(what);
}

// Builds a document from the parser's events. Members and elements are collected in plain vectors
// and moved into their container when it closes, so that nothing is copied and an ordered object
// is filled without searching its keys.
template <class Json>
class Builder final : public nlohmann::json_sax<Json> {
    using Base = nlohmann::json_sax<Json>;
    using String = typename Json::string_t;

  public:
    explicit Builder(std::string_view text) : text_(text) {}

    Json root;
    std::string error;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(typename Base::number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(typename Base::number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(typename Base::number_float_t v, const String&) override { return put(Json(v)); }
    bool string(String& v) override { return put(Json(std::move(v))); }
    bool binary(typename Base::binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override {
        stack_.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(String& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        Json object(nlohmann::json::value_t::object);
        fill(object.template get_ref<typename Json::object_t&>(), f.members);
        return put(std::move(object));
    }
    bool start_array(std::size_t) override {
        stack_.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array() override {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        Json array(nlohmann::json::value_t::array);
        array.template get_ref<typename Json::array_t&>() = std::move(f.items);
        return put(std::move(array));
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = syntaxProblem(text_, position, e.what());
        return false;
    }

  private:
    struct Frame {
        bool object;
        std::vector<std::pair<String, Json>> members;
        std::vector<Json> items;
        String key;
    };

    bool put(Json v) {
        if (stack_.empty())
            root = std::move(v);
        else if (stack_.back().object)
            stack_.back().members.emplace_back(std::move(stack_.back().key), std::move(v));
        else
            stack_.back().items.push_back(std::move(v));
        return true;
    }

    template <class Object>
    static void fill(Object& object, std::vector<std::pair<String, Json>>& members) {
        if constexpr (requires(Object & o) { o.reserve(std::size_t{1}); }) {
            // An order-keeping object is a vector of pairs: appended in order, with a look-up table
            // only to find a repeated name.
            object.reserve(members.size());
            std::unordered_map<std::string_view, std::size_t> seen;
            bool small = members.size() <= 8;
            for (auto& [k, v] : members) {
                std::size_t found = kNone;
                if (small) {
                    for (std::size_t i = 0; i < object.size(); ++i)
                        if ((object.begin() + static_cast<std::ptrdiff_t>(i))->first == k) {
                            found = i;
                            break;
                        }
                } else if (auto it = seen.find(k); it != seen.end()) {
                    found = it->second;
                }
                if (found != kNone) {
                    (object.begin() + static_cast<std::ptrdiff_t>(found))->second = std::move(v);
                    continue;
                }
                object.emplace_back(std::move(k), std::move(v));
                if (!small) seen.emplace(object.back().first, object.size() - 1);
            }
        } else {
            for (auto& [k, v] : members) object.insert_or_assign(std::move(k), std::move(v));
        }
    }

    std::string_view text_;
    std::vector<Frame> stack_;
};

// Reads the events without building anything; notes the kind of the root.
class Checker final : public nlohmann::json_sax<json> {
  public:
    explicit Checker(std::string_view text) : text_(text) {}
    std::optional<json::value_t> rootKind;
    std::string error;

    bool null() override { return note(json::value_t::null); }
    bool boolean(bool) override { return note(json::value_t::boolean); }
    bool number_integer(number_integer_t) override { return note(json::value_t::number_integer); }
    bool number_unsigned(number_unsigned_t) override { return note(json::value_t::number_unsigned); }
    bool number_float(number_float_t, const string_t&) override { return note(json::value_t::number_float); }
    bool string(string_t&) override { return note(json::value_t::string); }
    bool binary(binary_t&) override { return note(json::value_t::binary); }
    bool start_object(std::size_t) override { return note(json::value_t::object); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return note(json::value_t::array); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = syntaxProblem(text_, position, e.what());
        return false;
    }

  private:
    bool note(json::value_t kind) {
        if (!rootKind) rootKind = kind;
        return true;
    }
    std::string_view text_;
};

std::size_t skipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// One past the closing quote of the string that opens at i.
std::size_t skipString(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// One past the end of the (valid) value that starts at i.
std::size_t skipValue(std::string_view t, std::size_t i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return skipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        std::size_t depth = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '"') {
                i = skipString(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' &&
           t[i] != '\n' && t[i] != '\r')
        ++i;
    return i;
}

/// The UTF-8 sequence that starts with the byte p[i] (not ASCII): its length as the lead byte gives
/// it (0 when the byte cannot lead one) and how many of its bytes, at least the first, are well
/// formed before the text ends or a byte breaks it.
struct Utf8Run {
    std::size_t length;
    std::size_t wellFormed;
};

Utf8Run utf8RunAt(const unsigned char* p, std::size_t n, std::size_t i) {
    const unsigned char c = p[i];
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range; later ones are 0x80..0xBF
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    }
    std::size_t k = 1;
    while (len > 0 && k < len && i + k < n) {
        const unsigned char b = p[i + k];
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
        ++k;
    }
    return {len, k};
}

}  // namespace

template <class Json>
std::optional<Json> JsonSafe::Parse(std::string_view text, std::string& error, const JsonLimits& limits) {
    error = sizeProblem(text, limits);
    if (error.empty()) error = depthProblem(text, limits);
    if (!error.empty()) return std::nullopt;
    Builder<Json> builder(text);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        error = builder.error.empty() ? "is not valid JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.root);
}

template std::optional<nlohmann::json> JsonSafe::Parse<nlohmann::json>(std::string_view, std::string&,
                                                                       const JsonLimits&);
template std::optional<nlohmann::ordered_json> JsonSafe::Parse<nlohmann::ordered_json>(std::string_view,
                                                                                       std::string&,
                                                                                       const JsonLimits&);

std::optional<nlohmann::json::value_t> JsonSafe::Check(std::string_view text, std::string& error,
                                                       const JsonLimits& limits) {
    error = sizeProblem(text, limits);
    if (error.empty()) error = depthProblem(text, limits);
    if (!error.empty()) return std::nullopt;
    Checker checker(text);
    if (!json::sax_parse(text.begin(), text.end(), &checker)) {
        error = checker.error.empty() ? "is not valid JSON" : checker.error;
        return std::nullopt;
    }
    return checker.rootKind;
}

std::vector<JsonMemberSpan> JsonSafe::RootMembers(std::string_view t) {
    std::vector<JsonMemberSpan> out;
    std::size_t i = skipSpace(t, 0);
    if (i >= t.size() || t[i] != '{') return out;
    i = skipSpace(t, i + 1);
    while (i < t.size() && t[i] == '"') {
        JsonMemberSpan m;
        m.keyOffset = i;
        std::size_t keyEnd = skipString(t, i);
        std::string_view token = t.substr(i + 1, keyEnd - i - 2);
        if (token.find('\\') == std::string_view::npos) {
            m.key = std::string(token);
        } else {
            // An escaped name is decoded by the parser itself.
            std::string ignored;
            auto decoded = Parse<json>(t.substr(i, keyEnd - i), ignored);
            if (decoded && decoded->is_string()) m.key = decoded->get<std::string>();
        }
        i = skipSpace(t, keyEnd);
        if (i < t.size() && t[i] == ':') i = skipSpace(t, i + 1);
        m.valueOffset = i;
        m.valueEnd = skipValue(t, i);
        out.push_back(std::move(m));
        i = skipSpace(t, out.back().valueEnd);
        if (i < t.size() && t[i] == ',') i = skipSpace(t, i + 1);
    }
    return out;
}

bool JsonSafe::IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Run run = utf8RunAt(p, n, i);
        if (run.length == 0 || run.wellFormed < run.length) return false;
        i += run.length;
    }
    return true;
}

std::string JsonSafe::ValidUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out += static_cast<char>(p[i]);
            ++i;
            continue;
        }
        // A well-formed sequence is kept; otherwise its longest well-formed start (at least the
        // first byte) becomes one U+FFFD, as the JSON writer's replacement does.
        const Utf8Run run = utf8RunAt(p, n, i);
        if (run.length > 0 && run.wellFormed == run.length)
            out.append(s.substr(i, run.length));
        else
            out += "\xEF\xBF\xBD";
        i += run.wellFormed;
    }
    return out;
}

const char* JsonSafe::KindName(json::value_t kind) {
    switch (kind) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "object";
        case json::value_t::array:
            return "array";
        case json::value_t::string:
            return "string";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::binary:
            return "binary";
        case json::value_t::discarded:
            return "discarded";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number";
    }
    return "value";
}

}  // namespace engine
