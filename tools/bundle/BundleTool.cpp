#include "tools/bundle/BundleTool.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/AtomicFile.h"

namespace tessaro::bundle {

namespace fs = std::filesystem;

namespace {

bool storedAsIs(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".ogg";
}

/// Whether `file` lies inside `dir` once links are followed.
bool inside(const fs::path& dir, const fs::path& file) {
    std::error_code ec;
    fs::path d = fs::weakly_canonical(dir, ec);
    fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end();
}

std::string sizeText(size_t bytes) {
    return std::to_string(bytes) + " bytes";
}

}  // namespace

int BuildBundle(const fs::path& dir, const fs::path& out, const engine::ArchiveLimits& limits,
                std::ostream& report, std::ostream& errors) {
    const std::string tag = "tessaro-bundle: ";
    std::string manifestText;
    if (!engine::readFile(dir / engine::BundleManifest::kFileName, manifestText)) {
        errors << tag << "cannot read " << (dir / engine::BundleManifest::kFileName).string() << "\n";
        return 2;
    }
    std::string why;
    auto manifest = engine::BundleManifest::parse(manifestText, &why);
    if (!manifest) {
        // The reason starts with "manifest.json": the file's whole path goes in its place.
        const size_t named = std::string_view(engine::BundleManifest::kFileName).size();
        errors << tag << (dir / engine::BundleManifest::kFileName).string()
               << (why.rfind(engine::BundleManifest::kFileName, 0) == 0 ? why.substr(named) : ": " + why)
               << "\n";
        return 1;
    }
    std::vector<std::string> paths;
    for (const auto& a : manifest->assets) paths.push_back(a.path);
    for (const auto& s : manifest->scenes) paths.push_back(s);

    engine::ZipWriter zip;
    if (!zip.add(engine::BundleManifest::kFileName, manifestText, engine::ZipWriter::Method::Deflate, &why)) {
        errors << tag << why << "\n";
        return 2;
    }
    std::set<std::string> added{engine::BundleManifest::kFileName};
    for (const auto& path : paths) {
        if (!added.insert(path).second) continue;
        const fs::path source = dir / path;
        std::error_code ec;
        if (!fs::is_regular_file(source, ec) || !inside(dir, source)) {
            errors << tag << "the manifest names " << path << ", which is not a file in " << dir.string()
                   << "\n";
            return 1;
        }
        std::string bytes;
        if (!engine::readFile(source, bytes)) {
            errors << tag << "cannot read " << source.string() << "\n";
            return 2;
        }
        auto method =
            storedAsIs(path) ? engine::ZipWriter::Method::Store : engine::ZipWriter::Method::Deflate;
        if (!zip.add(path, std::move(bytes), method, &why)) {
            errors << tag << why << "\n";
            return 2;
        }
    }
    std::string archive = zip.finish(&why);
    if (archive.empty()) {
        errors << tag << why << "\n";
        return 2;
    }
    auto bundle = engine::AssetBundle::openBytes(archive, limits, &why);
    if (!bundle) {
        errors << tag << "the game would refuse this bundle: " << why << "\n";
        return 1;
    }
    engine::removeStaleTemporaries(out);  // what an interrupted build of this bundle left beside it
    if (!engine::writeFileAtomically(out, archive, &why)) {
        errors << tag << "cannot write " << out.string() << ": " << why << "\n";
        return 2;
    }
    report << "built " << out.string() << ": " << bundle->describe() << ", " << sizeText(archive.size())
           << "\n";
    return 0;
}

int ListBundle(const fs::path& file, const engine::ArchiveLimits& limits, std::ostream& report,
               std::ostream& errors) {
    const std::string tag = "tessaro-bundle: ";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        errors << tag << "no such file: " << file.string() << "\n";
        return 2;
    }
    std::string why;
    auto bundle = engine::AssetBundle::openFile(file, limits, &why);
    if (!bundle) {
        errors << tag << file.string() << " is refused: " << why << "\n";
        return 1;
    }
    const auto& m = bundle->manifest();
    report << "bundle " << m.name << "\n";
    report << "kind " << engine::bundleKindName(m.kind) << "\n";
    for (const auto& a : m.assets) {
        report << "asset " << a.name << " " << engine::bundleAssetTypeName(a.type) << " " << a.path << " "
               << sizeText(bundle->assetSize(a.name));
        if (auto t = bundle->texture(a.name)) report << " " << t->width() << "x" << t->height();
        report << "\n";
    }
    for (const auto& path : m.scenes) {
        const engine::SceneDescription* s = bundle->scene(path);
        report << "scene " << path << " \"" << s->name << "\" " << s->objectCount() << " objects\n";
    }
    report << "ok: the game opens this bundle\n";
    return 0;
}

}  // namespace tessaro::bundle
