#include "engine/bundle/AssetBundle.h"

#include <set>
#include <span>

#include "engine/bundle/DataScene.h"
#include "engine/core/Engine.h"

namespace engine {

struct AssetBundle::Contents {
    // One archive file, read and decoded once however many assets name it.
    struct File {
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<Texture> texture;  // decoded when the bundle opens, for texture assets
        std::shared_ptr<AudioClip> clip;   // made on the first load of a sound naming the file
    };
    struct Asset {
        BundleManifestAsset entry;
        std::shared_ptr<File> file;
        std::shared_ptr<BundleAsset> handed;  // made on first load
    };
    std::map<std::string, Asset, std::less<>> assets;
    std::vector<std::pair<std::string, SceneDescription>> scenes;  // by path, in manifest order

    std::shared_ptr<Texture> texture(std::string_view name) const {
        auto it = assets.find(name);
        return it == assets.end() ? nullptr : it->second.file->texture;
    }
};

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::openFile(const std::filesystem::path& file,
                                                   const ArchiveLimits& limits, std::string* error) {
    return open(ZipArchive::openFile(file, limits, error), limits, error);
}

std::shared_ptr<AssetBundle> AssetBundle::openBytes(std::string bytes, const ArchiveLimits& limits,
                                                    std::string* error) {
    return open(ZipArchive::openBytes(std::move(bytes), limits, error), limits, error);
}

std::shared_ptr<AssetBundle> AssetBundle::open(std::unique_ptr<ZipArchive> zip, const ArchiveLimits& limits,
                                               std::string* error) {
    if (!zip) return nullptr;  // the archive said why
    auto fail = [&](std::string why) -> std::shared_ptr<AssetBundle> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::string why;
    if (!zip->contains(BundleManifest::kFileName)) return fail("the archive holds no manifest.json");
    auto text = zip->read(BundleManifest::kFileName, &why);
    if (!text) return fail(why);
    auto manifest = BundleManifest::parse(*text, &why);
    if (!manifest) return fail(why);

    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    auto contents = std::make_shared<Contents>();
    // First every named file is read once and what it decodes to is counted from its header, so
    // that a bundle naming more pixels and samples than the limit is refused before any decoding.
    std::map<std::string, std::shared_ptr<Contents::File>, std::less<>> files;
    std::set<std::pair<std::string, BundleAssetType>> counted;  // a file decodes once per use
    std::uint64_t decoded = 0;
    for (const auto& a : manifest->assets) {
        const std::string label = "the asset \"" + a.name + "\" (" + a.path + ")";
        if (!zip->contains(a.path)) return fail(label + " is not in the archive");
        auto& file = files[a.path];
        if (!file) {
            auto bytes = zip->read(a.path, &why);
            if (!bytes) return fail(why);
            file = std::make_shared<Contents::File>();
            file->bytes = std::make_shared<const std::string>(std::move(*bytes));
        }
        const std::string& b = *file->bytes;
        std::uint64_t cost = 0;
        if (a.type == BundleAssetType::Texture) {
            const auto header =
                ImageHeader::read(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()), &why);
            if (!header) return fail(label + " is refused as a picture: " + why);
            if (auto over = Texture::exceedsLimit(*header, limits.maxImage))
                return fail(label + " is refused as a picture: " + *over);
            cost = std::uint64_t{header->width} * header->height * 4;
        } else if (a.type == BundleAssetType::Audio) {
            if (std::string problem = AudioClip::checkBytes(b, &cost); !problem.empty())
                return fail(label + ": " + problem);
        }
        if (counted.emplace(a.path, a.type).second)
            decoded = cost > UINT64_MAX - decoded ? UINT64_MAX : decoded + cost;
        if (decoded > limits.maxDecodedBytes)
            return fail("the bundle's assets decode to more than the limit of " +
                        std::to_string(limits.maxDecodedBytes) + " bytes (at " + label + ")");
        contents->assets.emplace(a.name, Contents::Asset{a, file, nullptr});
    }
    for (auto& [name, asset] : contents->assets) {
        const BundleManifestAsset& a = asset.entry;
        Contents::File& file = *asset.file;
        if (a.type != BundleAssetType::Texture || file.texture) continue;
        const std::string& b = *file.bytes;
        file.texture =
            Texture::fromBytes(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()), &why,
                               a.name, limits.maxImage);
        if (!file.texture)
            return fail("the asset \"" + a.name + "\" (" + a.path + ") is refused as a picture: " + why);
    }
    for (const auto& path : manifest->scenes) {
        if (!zip->contains(path)) return fail("the scene \"" + path + "\" is not in the archive");
        auto json = zip->read(path, &why);
        if (!json) return fail(why);
        auto scene = SceneDescription::parse(*json, &why);
        if (!scene) return fail(path + ": " + why);
        for (const auto& used : scene->assetsUsed()) {
            auto it = contents->assets.find(used);
            if (it == contents->assets.end())
                return fail(path + ": uses the asset \"" + used + "\", which the manifest does not list");
            if (it->second.entry.type != BundleAssetType::Texture)
                return fail(path + ": uses the asset \"" + used + "\" as a picture, but it is not a texture");
        }
        for (const auto& [otherPath, other] : contents->scenes)
            if (other.name == scene->name)
                return fail(path + ": the scene name \"" + scene->name + "\" is also used by " + otherPath);
        contents->scenes.emplace_back(path, std::move(*scene));
    }
    bundle->manifest_ = std::move(*manifest);
    bundle->contents_ = std::move(contents);
    return bundle;
}

std::string AssetBundle::describe() const {
    auto plural = [](size_t n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    if (unloaded_) return name() + " (AssetBundle: unloaded)";
    return name() + " (AssetBundle: " + bundleKindName(manifest_.kind) + ", " +
           plural(manifest_.assets.size(), "asset") + ", " + plural(manifest_.scenes.size(), "scene") + ")";
}

std::vector<std::string> AssetBundle::assetNames() const {
    std::vector<std::string> out;
    if (unloaded_) return out;
    for (const auto& a : manifest_.assets) out.push_back(a.name);
    return out;
}

std::vector<std::string> AssetBundle::scenePaths() const {
    return unloaded_ ? std::vector<std::string>() : manifest_.scenes;
}

const SceneDescription* AssetBundle::scene(std::string_view path) const {
    if (unloaded_) return nullptr;
    for (const auto& [p, s] : contents_->scenes)
        if (p == path) return &s;
    return nullptr;
}

std::string AssetBundle::sceneName(std::string_view path) const {
    const SceneDescription* s = scene(path);
    return s ? s->name : std::string();
}

std::shared_ptr<BundleAsset> AssetBundle::loadAsset(Engine& engine, std::string_view assetName) {
    if (unloaded_) return nullptr;
    auto it = contents_->assets.find(assetName);
    if (it == contents_->assets.end()) return nullptr;
    Contents::Asset& a = it->second;
    if (!a.handed) {
        auto asset = std::make_shared<BundleAsset>(a.entry.name, a.entry.type);
        asset->bytes_ = a.file->bytes;
        asset->texture_ = a.file->texture;
        if (a.entry.type == BundleAssetType::Audio) {
            // Sounds naming the same file share one clip, decoded once.
            if (!a.file->clip) a.file->clip = AudioClip::fromBytes(engine, a.entry.name, *a.file->bytes);
            asset->clip_ = a.file->clip;
            if (!asset->clip_) return nullptr;  // logged; checked when the bundle opened, so rare
        }
        a.handed = std::move(asset);
    }
    return a.handed;
}

std::shared_ptr<Texture> AssetBundle::texture(std::string_view assetName) const {
    return unloaded_ ? nullptr : contents_->texture(assetName);
}

size_t AssetBundle::assetSize(std::string_view assetName) const {
    if (unloaded_) return 0;
    auto it = contents_->assets.find(assetName);
    return it == contents_->assets.end() ? 0 : it->second.file->bytes->size();
}

int AssetBundle::registerScenes(Engine& engine) {
    if (unloaded_) return 0;
    int count = 0;
    for (const auto& [path, scene] : contents_->scenes) {
        if (const SceneInfo* existing = engine.scenes().find(scene.name);
            existing && existing->source.empty()) {
            engine.log().error("The bundle '" + logSafe(name()) + "' cannot replace the game's scene '" +
                               logSafe(scene.name) + "'");
            continue;
        }
        std::shared_ptr<const Contents> keep = contents_;
        const SceneDescription* description = &scene;
        engine.scenes().add(
            scene.name, -1,
            [keep, description](Engine& e) {
                buildDataScene(e, *description,
                               [&keep](std::string_view asset) { return keep->texture(asset); });
            },
            name());
        registered_.push_back(scene.name);
        ++count;
    }
    return count;
}

void AssetBundle::unload(Engine& engine) {
    if (unloaded_) return;
    for (const auto& sceneName : registered_)
        if (const SceneInfo* s = engine.scenes().find(sceneName); s && s->source == name())
            engine.scenes().remove(sceneName);
    registered_.clear();
    for (auto& [n, a] : contents_->assets)
        if (a.handed) {
            a.handed->loaded_ = false;
            a.handed->texture_.reset();
            a.handed->clip_.reset();
            a.handed->bytes_.reset();
        }
    contents_ = std::make_shared<Contents>();
    unloaded_ = true;
}

}  // namespace engine
