/*
 * Turns the JSON text of a scene into a tree of SceneObjectDesc values, or into one message saying
 * what is wrong and where. parse() checks the top level and hands each root to Builder::object(),
 * which calls itself for children and opens a Reader for each nested JSON object. Readers and
 * Builder share one string by reference: empty means no problem so far, and the first failure
 * fills it, after which the reading methods do nothing. Code can therefore read several members in
 * a row and test once at the end. Counting and asset listing walk the finished tree.
 */
#include "engine/bundle/SceneDescription.h"

#include <cmath>
#include <initializer_list>
#include <set>

#include "engine/bundle/BundleJson.h"
#include "engine/bundle/ZipArchive.h"

namespace engine {

namespace {

using J = nlohmann::ordered_json;

// Bounds the absolute value of each vector component and of a rotation given as one number. Near
// this size neighbouring floats are still only 0.0625 apart.
constexpr float kMaxCoordinate = 1e6f;

/// Reads members of one object, keeping the first problem with the place where it stands.
class Reader {
  public:
    // Keeps references to the JSON object and to the problem string, so both must outlive the
    // Reader. If the string already holds a problem, the new Reader reads nothing.
    Reader(const J& object, std::string where, std::string& why)
        : o_(object), where_(std::move(where)), why_(why) {}

    /// The object holds only these keys.
    bool only(std::initializer_list<const char*> keys) {
        if (!ok()) return false;
        // Tested before the keys, because an empty array has no keys to refuse and would otherwise
        // pass as an object.
        if (!o_.is_object()) return fail("must be an object");
        for (const auto& [key, value] : o_.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) return fail("unknown key \"" + key + "\"");
        }
        return true;
    }
    // A member set to null counts as present, so it is refused by the type checks instead of
    // silently taking the default.
    bool has(const char* key) const { return o_.is_object() && o_.contains(key); }
    // Throws when the key is missing, so callers ask has() first.
    const J& at(const char* key) const { return o_.at(key); }
    std::string place(const std::string& sub) const { return where_.empty() ? sub : where_ + "." + sub; }
    // Also turns false when a nested Reader fails, since they write to the same string.
    bool ok() const { return why_.empty(); }

    // An absent or refused member leaves `out` untouched, so the default from the description
    // struct stands. The other readers of single values below follow the same rule.
    void text(const char* key, std::string& out, bool nonEmpty = false) {
        if (!ok() || !has(key)) return;
        const J& v = at(key);
        if (!v.is_string() || (nonEmpty && v.get_ref<const std::string&>().empty()))
            fail(std::string("\"") + key + "\" must be a" + (nonEmpty ? " non-empty" : "") + " text");
        else
            out = v.get<std::string>();
    }
    void flag(const char* key, bool& out) {
        if (!ok() || !has(key)) return;
        if (!at(key).is_boolean())
            fail(std::string("\"") + key + "\" must be true or false");
        else
            out = at(key).get<bool>();
    }
    void number(const char* key, float& out, float min, float max) {
        if (!ok() || !has(key)) return;
        float v = 0;
        // The bounds are compared after narrowing to float, so 0.01 in the text equals a 0.01f
        // minimum and is accepted.
        if (!toNumber(at(key), v) || v < min || v > max)
            fail(std::string("\"") + key + "\" must be a number from " + show(min) + " to " + show(max));
        else
            out = v;
    }
    void integer(const char* key, int& out, int min, int max) {
        if (!ok() || !has(key)) return;
        const J& v = at(key);
        // A number written as 5.0 is stored as floating point and is refused here. The range is
        // compared as long long before the cast, so 4294967297 is an error rather than turning
        // into 1.
        if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
            fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max));
        else
            out = static_cast<int>(v.get<long long>());
    }
    /// [x, y] (or [x, y, z] when `n` is 3).
    template <class V>
    void vector(const char* key, V& out, int n) {
        if (!ok() || !has(key)) return;
        const J& v = at(key);
        float c[3] = {0, 0, 0};
        // The length must match exactly. The components gather in `c` first, so `out` is written
        // whole or not at all.
        bool good = v.is_array() && static_cast<int>(v.size()) == n;
        for (int i = 0; good && i < n; ++i)
            good = toNumber(v[static_cast<size_t>(i)], c[i]) && std::fabs(c[i]) <= kMaxCoordinate;
        if (!good) {
            fail(std::string("\"") + key + "\" must be an array of " + std::to_string(n) + " numbers");
            return;
        }
        out.x = c[0];
        out.y = c[1];
        // Lets the same template serve types without a z member: for them this assignment is
        // dropped at compile time.
        if constexpr (requires { out.z; }) out.z = c[2];
    }
    void color(const char* key, Color& out) {
        if (!ok() || !has(key)) return;
        if (!toColor(at(key), out))
            fail(std::string("\"") + key + "\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1");
    }
    void anchor(const char* key, TextAnchor& out) {
        if (!ok() || !has(key)) return;
        // The position in this table is cast to TextAnchor, so the order must match the
        // enumerators: "MiddleCenter" is found at index 4 and becomes the value 4.
        static constexpr const char* kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
        const J& v = at(key);
        // A value that is not a string skips the loop and ends in the same failure as an unknown
        // name.
        for (int i = 0; i < 9 && v.is_string(); ++i)
            if (v.get_ref<const std::string&>() == kNames[i]) {
                out = static_cast<TextAnchor>(i);
                return;
            }
        fail(std::string("\"") + key + "\" must be one of UpperLeft ... LowerRight (like \"MiddleCenter\")");
    }
    /// A built-in resource path: a plain relative path, so that a scene from outside names only
    /// files inside the built-in assets.
    void resourcePath(const char* key, std::string& out) {
        text(key, out, true);
        // The has() test matters for an absent key: `out` may then be empty, as a label's font is
        // by default, and entryPathProblem() reports an empty path as a problem.
        if (ok() && has(key) && !entryPathProblem(out).empty())
            fail(std::string("\"") + key + "\" must be a plain path inside the built-in assets, not '" + out +
                 "'");
    }
    /// A picture: {"asset": NAME} or {"resource": PATH}, as the member `key`.
    void picture(const char* key, ScenePicture& out) {
        if (!ok() || !has(key)) return;
        Reader r(at(key), place(key), why_);
        if (!r.only({"asset", "resource"})) return;
        r.text("asset", out.asset, true);
        r.resourcePath("resource", out.resource);
        // Equal emptiness means both or neither were given. With "asset" alone the comparison is
        // false == true, so it passes; with both it is false == false, so it fails. Empty strings
        // were refused above and cannot blur the count.
        if (r.ok() && out.asset.empty() == out.resource.empty())
            r.fail("names either an \"asset\" of the bundle or a built-in \"resource\"");
    }

    // Keeps only the first problem, since later ones may just follow from it. The constant false
    // result lets a bool method report and leave in one statement.
    bool fail(const std::string& problem) {
        if (ok()) why_ = (where_.empty() ? "" : where_ + ": ") + problem;
        return false;
    }

  private:
    static bool toNumber(const J& v, float& out) {
        if (!v.is_number()) return false;
        double d = v.get<double>();
        // The magnitude limit keeps the narrowing to float within range; `out` is written only
        // after the checks.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
        out = static_cast<float>(d);
        return true;
    }
    // Shortens the six decimals of std::to_string for messages: 0.01 goes from "0.010000" to
    // "0.01", and 100000 from "100000.000000" to "100000". The decimal point stops the trimming
    // before it reaches zeros of the whole part.
    static std::string show(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    static bool toColor(const J& v, Color& out) {
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            // Seven characters are '#' and three pairs, nine add an alpha pair. The even number of
            // digits is what lets the loop below read s[i + 1].
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
            int c[4] = {0, 0, 0, 255};
            for (size_t i = 1; i < s.size(); i += 2) {
                int hi = hex(s[i]), lo = hex(s[i + 1]);
                if (hi < 0 || lo < 0) return false;
                // Positions 1, 3, 5 and 7 map to channels 0 to 3. "#FF8000" gives 255, 128, 0, and
                // the alpha stays at its initial 255.
                c[(i - 1) / 2] = hi * 16 + lo;
            }
            out = Color::bytes(c[0], c[1], c[2], c[3]);
            return true;
        }
        if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
        // With three numbers the loop leaves the fourth at 1, which makes the colour opaque.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!toNumber(v[i], c[i]) || c[i] < 0 || c[i] > 1) return false;
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    static int hex(char ch) {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    }

    // Not a copy: the parsed document has to stay alive while Readers on its parts are in use.
    const J& o_;
    std::string where_;
    std::string& why_;
};

// Carries what the recursion shares across the whole scene: the problem string and the running
// number of objects.
struct Builder {
    std::string& why;
    int objects = 0;

    // Fills `out` from one JSON object and its children. On false `out` may be half filled, and
    // the callers drop it.
    bool object(const J& j, const std::string& where, int depth, SceneObjectDesc& out) {
        Reader r(j, where, why);
        if (!r.only({"name", "tag", "active", "transform", "sprite", "camera", "canvas", "rectTransform",
                     "image", "label", "button", "children"}))
            return false;
        // Counted before anything is read, and across roots and children alike, so object number
        // kMaxObjects is accepted and the next one ends the parse.
        if (++objects > SceneDescription::kMaxObjects)
            return r.fail("the scene makes more than " + std::to_string(SceneDescription::kMaxObjects) +
                          " objects");
        if (!r.has("name")) return r.fail("an object needs a \"name\"");
        r.text("name", out.name, true);
        r.text("tag", out.tag, true);
        r.flag("active", out.active);
        // Each section tests r.ok() again because the section before it may have failed through
        // its own Reader.
        if (r.ok() && r.has("transform")) {
            Reader t(r.at("transform"), r.place("transform"), why);
            if (t.only({"position", "rotation", "scale"})) {
                t.vector("position", out.position, 3);
                // A plain number turns only around z: 90 sets rotation.z to 90 and leaves x and y
                // at their defaults. Anything else must be a three-number array.
                if (t.has("rotation") && t.at("rotation").is_number())
                    t.number("rotation", out.rotation.z, -kMaxCoordinate, kMaxCoordinate);
                else
                    t.vector("rotation", out.rotation, 3);
                t.vector("scale", out.scale, 3);
            }
        }
        if (r.ok() && r.has("sprite")) {
            auto& s = out.sprite.emplace();
            Reader c(r.at("sprite"), r.place("sprite"), why);
            if (c.only({"picture", "color", "sortingOrder", "pixelsPerUnit", "pivot", "flipX", "flipY"})) {
                // Required here, whereas an image may go without a picture.
                if (!c.has("picture")) return c.fail("a sprite needs a \"picture\"");
                c.picture("picture", s.picture);
                c.color("color", s.color);
                c.integer("sortingOrder", s.sortingOrder, -32768, 32767);
                c.number("pixelsPerUnit", s.pixelsPerUnit, 0.01f, 100000);
                c.vector("pivot", s.pivot, 2);
                c.flag("flipX", s.flipX);
                c.flag("flipY", s.flipY);
            }
        }
        if (r.ok() && r.has("camera")) {
            auto& s = out.camera.emplace();
            Reader c(r.at("camera"), r.place("camera"), why);
            if (c.only({"orthographicSize", "background", "depth"})) {
                c.number("orthographicSize", s.orthographicSize, 0.01f, 100000);
                c.color("background", s.background);
                c.number("depth", s.depth, -1000, 1000);
            }
        }
        if (r.ok() && r.has("canvas")) {
            // Created before its members are read, so an empty "canvas": {} still gives the object
            // a canvas with the default values.
            auto& s = out.canvas.emplace();
            Reader c(r.at("canvas"), r.place("canvas"), why);
            if (c.only({"sortingLayer", "sortingOrder"})) {
                c.text("sortingLayer", s.sortingLayer);
                // The check looks at the resulting value, given or default. A new layer name has
                // to be added here before descriptions can use it.
                if (c.ok() && s.sortingLayer != "Default" && s.sortingLayer != "PopUp" &&
                    s.sortingLayer != "Hidden")
                    c.fail("\"sortingLayer\" must be \"Default\", \"PopUp\" or \"Hidden\"");
                c.integer("sortingOrder", s.sortingOrder, -32768, 32767);
            }
        }
        if (r.ok() && r.has("rectTransform")) {
            auto& s = out.rectTransform.emplace();
            Reader c(r.at("rectTransform"), r.place("rectTransform"), why);
            if (c.only({"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"})) {
                c.vector("anchorMin", s.anchorMin, 2);
                c.vector("anchorMax", s.anchorMax, 2);
                c.vector("pivot", s.pivot, 2);
                c.vector("anchoredPosition", s.anchoredPosition, 2);
                c.vector("sizeDelta", s.sizeDelta, 2);
            }
        }
        if (r.ok() && r.has("image")) {
            auto& s = out.image.emplace();
            Reader c(r.at("image"), r.place("image"), why);
            if (c.only({"picture", "color", "type", "border", "preserveAspect", "raycastTarget"})) {
                if (c.has("picture")) c.picture("picture", s.picture.emplace());
                c.color("color", s.color);
                // Starts with the default name, so an absent "type" passes the check and leaves
                // the picture unsliced.
                std::string type = "simple";
                c.text("type", type);
                if (c.ok() && type != "simple" && type != "sliced")
                    c.fail("\"type\" must be \"simple\" or \"sliced\"");
                s.sliced = type == "sliced";
                if (c.ok() && c.has("border")) {
                    const J& b = c.at("border");
                    bool good = b.is_array() && b.size() == 4;
                    float v[4] = {0, 0, 0, 0};
                    // The assignment sits in a comma expression ending in true, because its own
                    // value would count as false for a border of 0 and reject a valid array.
                    for (size_t i = 0; good && i < 4; ++i)
                        good = b[i].is_number() && b[i].get<double>() >= 0 && b[i].get<double>() <= 4096 &&
                               ((v[i] = b[i].get<float>()), true);
                    if (!good)
                        c.fail("\"border\" must be [left, bottom, right, top] in pixels from 0 to 4096");
                    s.border = {v[0], v[1], v[2], v[3]};
                }
                c.flag("preserveAspect", s.preserveAspect);
                c.flag("raycastTarget", s.raycastTarget);
            }
        }
        if (r.ok() && r.has("label")) {
            auto& s = out.label.emplace();
            Reader c(r.at("label"), r.place("label"), why);
            if (c.only({"text", "font", "fontSize", "color", "alignment", "style", "wrap"})) {
                c.text("text", s.text);
                c.resourcePath("font", s.font);
                c.integer("fontSize", s.fontSize, 1, 1000);
                c.color("color", s.color);
                c.anchor("alignment", s.alignment);
                std::string style = "Normal";
                c.text("style", style);
                // Needs no ok() test: if "style" had the wrong type, the local still says
                // "Normal", and fail() never replaces an earlier problem.
                if (style == "Normal")
                    s.style = SceneLabelDesc::Style::Normal;
                else if (style == "Bold")
                    s.style = SceneLabelDesc::Style::Bold;
                else if (style == "Italic")
                    s.style = SceneLabelDesc::Style::Italic;
                else if (style == "BoldItalic")
                    s.style = SceneLabelDesc::Style::BoldItalic;
                else
                    c.fail("\"style\" must be \"Normal\", \"Bold\", \"Italic\" or \"BoldItalic\"");
                c.flag("wrap", s.wrap);
            }
        }
        if (r.ok() && r.has("button")) {
            auto& s = out.button.emplace();
            Reader c(r.at("button"), r.place("button"), why);
            if (c.only({"interactable", "loadScene", "toggle"})) {
                c.flag("interactable", s.interactable);
                // Only the form of these two names is checked; whether the scene or the object
                // exists is not looked up here.
                c.text("loadScene", s.loadScene, true);
                c.text("toggle", s.toggle, true);
            }
        }
        if (r.ok() && r.has("children")) {
            const J& list = r.at("children");
            if (!list.is_array()) return r.fail("\"children\" must be an array");
            // Roots have depth 0, so with a limit of 32 the deepest object has depth 31. This also
            // bounds the recursion of this method and of the functions that walk the tree later.
            if (depth + 1 >= SceneDescription::kMaxDepth)
                return r.fail("children nest deeper than " + std::to_string(SceneDescription::kMaxDepth) +
                              " levels");
            for (size_t i = 0; i < list.size() && r.ok(); ++i) {
                SceneObjectDesc child;
                // The place grows with each level, as in "objects[0].children[2]". A child joins
                // the list only after it was read completely.
                if (!object(list[i], r.place("children[" + std::to_string(i) + "]"), depth + 1, child)) break;
                out.children.push_back(std::move(child));
            }
        }
        // Covers failures anywhere below, because nested Readers and the recursive calls share
        // `why`.
        return r.ok();
    }
};

// Adds to `n` rather than setting it, so the first caller has to start it at zero.
void countObjects(const std::vector<SceneObjectDesc>& list, int& n) {
    for (const auto& o : list) {
        ++n;
        countObjects(o.children, n);
    }
}

void collectAssets(const std::vector<SceneObjectDesc>& list, std::vector<std::string>& out,
                   std::set<std::string, std::less<>>& seen) {
    auto add = [&](const ScenePicture& p) {
        // insert() tells whether the name is new, which keeps the first use and its order.
        // Built-in resources have an empty asset name and are passed over.
        if (!p.asset.empty() && seen.insert(p.asset).second) out.push_back(p.asset);
    };
    // A parent comes before its children, and its sprite before its image; this defines the order
    // of the list.
    for (const auto& o : list) {
        if (o.sprite) add(o.sprite->picture);
        if (o.image && o.image->picture) add(*o.image->picture);
        collectAssets(o.children, out, seen);
    }
}

}  // namespace

std::optional<SceneDescription> SceneDescription::parse(std::string_view json, std::string* error) {
    std::string why;
    // The caller may pass no error string; the reason is then dropped and only the empty result
    // tells of the failure.
    auto fail = [&](std::string reason) -> std::optional<SceneDescription> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    auto doc = parseBundleJson(json, "the description", kSceneJsonLimits, &why);
    if (!doc) return fail(why);
    SceneDescription d;
    // An empty place keeps problems of the top level free of a prefix.
    Reader top(*doc, "", why);
    if (!top.only({"name", "objects"})) return fail(why);
    if (!top.has("name")) return fail("a scene description needs a \"name\"");
    top.text("name", d.name, true);
    // text() returns nothing, so its failure shows only in `why`.
    if (!why.empty()) return fail(why);
    // "objects" may be left out, which gives a scene with a name and no objects.
    if (top.has("objects")) {
        const J& list = top.at("objects");
        if (!list.is_array()) return fail("\"objects\" must be an array");
        // One Builder for the whole list, so that kMaxObjects limits the scene and not each root.
        Builder b{why};
        for (size_t i = 0; i < list.size(); ++i) {
            SceneObjectDesc o;
            if (!b.object(list[i], "objects[" + std::to_string(i) + "]", 0, o)) return fail(why);
            d.objects.push_back(std::move(o));
        }
    }
    return d;
}

// Walks the whole tree on each call; nothing is cached, so changes to `objects` are seen.
int SceneDescription::objectCount() const {
    int n = 0;
    countObjects(objects, n);
    return n;
}

std::vector<std::string> SceneDescription::assetsUsed() const {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    collectAssets(objects, out, seen);
    return out;
}

}  // namespace engine
