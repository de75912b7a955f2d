/*
 * Turns manifest text into a checked BundleManifest and back into JSON. parse() goes from the
 * document to the name and kind, then the asset and scene lists, and last the rules that tie the
 * kind to the scenes; it stops at the first problem. It looks only at the text, so the caller must
 * still check that the files exist. toJson() uses the same type and kind names that parse()
 * accepts, so a valid manifest can be read back.
 */
#include "engine/bundle/BundleManifest.h"

#include <set>

#include "engine/bundle/BundleJson.h"
#include "engine/bundle/ZipArchive.h"

namespace engine {

namespace {

// Matches exactly, including case: "texture" is known, "Texture" is not. A new type needs a line
// here and in bundleAssetTypeName(), or written manifests could not be read back.
std::optional<BundleAssetType> assetType(std::string_view s) {
    if (s == "texture") return BundleAssetType::Texture;
    if (s == "text") return BundleAssetType::Text;
    if (s == "audio") return BundleAssetType::Audio;
    if (s == "bytes") return BundleAssetType::Bytes;
    return std::nullopt;
}

/// A member that must be a non-empty string; empty string and the reason when it is not.
std::string stringMember(const nlohmann::ordered_json& o, const char* key, const std::string& where,
                         std::string& why) {
    auto it = o.find(key);
    // Success leaves the reason untouched, so callers must pass it in empty and test it, not the
    // returned text, to see a failure.
    if (it == o.end()) {
        why = where + " has no \"" + key + "\"";
        return {};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        why = where + ": \"" + key + "\" must be a non-empty text";
        return {};
    }
    return it->get<std::string>();
}

}  // namespace

const char* bundleKindName(BundleKind kind) {
    return kind == BundleKind::Scenes ? "scenes" : "assets";
}

const char* bundleAssetTypeName(BundleAssetType type) {
    switch (type) {
        case BundleAssetType::Texture:
            return "texture";
        case BundleAssetType::Text:
            return "text";
        case BundleAssetType::Audio:
            return "audio";
        case BundleAssetType::Bytes:
            break;
    }
    return "bytes";
}

std::optional<BundleManifest> BundleManifest::parse(std::string_view json, std::string* error) {
    std::string why;
    // Puts the file name before each reason found here, and copes with a null error pointer.
    auto fail = [&](std::string reason) -> std::optional<BundleManifest> {
        if (error) *error = "manifest.json: " + std::move(reason);
        return std::nullopt;
    };
    auto doc = parseBundleJson(json, kFileName, kManifestJsonLimits, &why);
    if (!doc) {
        // The reader's reason already begins with the file name, so it bypasses fail(), which
        // would put the name there twice.
        if (error) *error = why;
        return std::nullopt;
    }
    if (!doc->is_object()) return fail("must be a JSON object");

    BundleManifest m;
    // The reason is still empty here, as parseBundleJson() writes it only on failure. Each later
    // call is checked at once, so it stays empty for the next one.
    m.name = stringMember(*doc, "name", "the manifest", why);
    if (!why.empty()) return fail(why);
    std::string kind = stringMember(*doc, "kind", "the manifest", why);
    if (!why.empty()) return fail(why);
    if (kind == "assets")
        m.kind = BundleKind::Assets;
    else if (kind == "scenes")
        m.kind = BundleKind::Scenes;
    else
        return fail("\"kind\" must be \"assets\" or \"scenes\", not \"" + kind + "\"");

    // A missing list is the same as an empty one, but a present list of the wrong type is an
    // error.
    if (auto it = doc->find("assets"); it != doc->end()) {
        if (!it->is_array()) return fail("\"assets\" must be an array");
        std::set<std::string, std::less<>> names;
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& a = (*it)[i];
            const std::string where = "assets[" + std::to_string(i) + "]";
            if (!a.is_object()) return fail(where + " must be an object");
            BundleManifestAsset asset;
            asset.name = stringMember(a, "name", where, why);
            if (!why.empty()) return fail(why);
            std::string type = stringMember(a, "type", where, why);
            if (!why.empty()) return fail(why);
            auto t = assetType(type);
            if (!t)
                return fail(where + ": \"type\" must be texture, text, audio or bytes, not \"" + type + "\"");
            asset.type = *t;
            asset.path = stringMember(a, "path", where, why);
            if (!why.empty()) return fail(why);
            // An empty answer from entryPathProblem() means the path is acceptable. Calling back()
            // is allowed because stringMember() has refused empty text. A path such as "img/" ends
            // in a slash and is refused, since an asset must be a file.
            if (std::string p = entryPathProblem(asset.path); !p.empty() || asset.path.back() == '/')
                return fail(where + ": " + (p.empty() ? "the path '" + asset.path + "' names a folder" : p));
            // Names must be unique because assets are looked up by name. Paths are not compared,
            // so two assets may share one file.
            if (!names.insert(asset.name).second)
                return fail("the asset name \"" + asset.name + "\" is given twice");
            m.assets.push_back(std::move(asset));
        }
    }
    if (auto it = doc->find("scenes"); it != doc->end()) {
        if (!it->is_array()) return fail("\"scenes\" must be an array");
        std::set<std::string, std::less<>> seen;
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& s = (*it)[i];
            const std::string where = "scenes[" + std::to_string(i) + "]";
            if (!s.is_string() || s.get_ref<const std::string&>().empty())
                return fail(where + " must be a non-empty text (a path inside the archive)");
            std::string path = s.get<std::string>();
            if (std::string p = entryPathProblem(path); !p.empty() || path.back() == '/')
                return fail(where + ": " + (p.empty() ? "the path '" + path + "' names a folder" : p));
            // Scenes have no name in the manifest, so here the path is the key that must not
            // repeat.
            if (!seen.insert(path).second) return fail("the scene \"" + path + "\" is listed twice");
            m.scenes.push_back(std::move(path));
        }
    }
    // These checks come after both lists are read, because the kind may call for scenes that the
    // document lists later.
    if (m.kind == BundleKind::Scenes && m.scenes.empty())
        return fail("a scene bundle lists at least one scene");
    if (m.kind == BundleKind::Assets && !m.scenes.empty())
        return fail("an assets bundle lists no scenes (make its kind \"scenes\")");
    return m;
}

nlohmann::ordered_json BundleManifest::toJson() const {
    nlohmann::ordered_json j;
    j["name"] = name;
    j["kind"] = bundleKindName(kind);
    // Starting from an array makes an empty list come out as [] and not null, which parse() would
    // refuse.
    j["assets"] = nlohmann::ordered_json::array();
    // The braces hold three pairs that each start with a string, so the JSON library builds an
    // object with its keys in this order.
    for (const auto& a : assets)
        j["assets"].push_back({{"name", a.name}, {"type", bundleAssetTypeName(a.type)}, {"path", a.path}});
    j["scenes"] = scenes;
    return j;
}

const BundleManifestAsset* BundleManifest::findAsset(std::string_view assetName) const {
    for (const auto& a : assets)
        if (a.name == assetName) return &a;
    return nullptr;
}

}  // namespace engine
