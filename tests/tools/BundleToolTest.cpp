// tessaro-bundle build and list, run as the program they are: bundles built from folders made
// here, the refusals of both commands, and the demo bundles that the build makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/bundle/ZipArchive.h"
#include "engine/core/AtomicFile.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

using ToolRun = testing_support::ProgramRun;

ToolRun bundleTool(const std::vector<std::string>& args) {
    return testing_support::runProgram(TESSARO_BINARY_DIR "/tools/bundle/tessaro-bundle", args);
}

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(engine::writeFileAtomically(file, bytes));
}

std::string read(const fs::path& file) {
    std::string s;
    EXPECT_TRUE(engine::readFile(file, s)) << file;
    return s;
}

/// A source folder for a scene bundle with one text asset and one scene.
void sceneSources(const fs::path& dir) {
    put(dir / "manifest.json", R"({"name": "tiny", "kind": "scenes",
        "assets": [{"name": "Note", "type": "text", "path": "note.txt"}],
        "scenes": ["scenes/tiny.json"]})");
    put(dir / "note.txt", "a note");
    put(dir / "scenes/tiny.json",
        R"({"name": "TinyScene", "objects": [{"name": "Canvas", "canvas": {}, "children": [
            {"name": "Hello", "label": {"text": "Hello"}}]}]})");
}

}  // namespace

TEST(BundleTool, BuildsWhatListThenAccepts) {
    testing_support::TempDir t;
    sceneSources(t.path() / "src");
    const fs::path out = t.path() / "out/tiny.bundle";
    ToolRun b = bundleTool({"build", (t.path() / "src").string(), out.string()});
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_NE(b.out.find("tiny (AssetBundle: scenes, 1 asset, 1 scene)"), std::string::npos) << b.out;

    ToolRun l = bundleTool({"list", out.string()});
    ASSERT_EQ(l.code, 0) << l.out;
    EXPECT_NE(l.out.find("bundle tiny\nkind scenes\n"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("asset Note text note.txt 6 bytes"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("scene scenes/tiny.json \"TinyScene\" 2 objects"), std::string::npos) << l.out;

    // Only the manifest and the files it names are packed, and the same sources give the same bytes.
    put(t.path() / "src/unlisted.txt", "left out");
    const fs::path again = t.path() / "again.bundle";
    ASSERT_EQ(bundleTool({"build", (t.path() / "src").string(), again.string()}).code, 0);
    EXPECT_EQ(read(out), read(again));
    std::string why;
    auto zip = engine::ZipArchive::openFile(out, engine::ArchiveLimits{}, &why);
    ASSERT_TRUE(zip) << why;
    EXPECT_EQ(zip->files(), (std::vector<std::string>{"manifest.json", "note.txt", "scenes/tiny.json"}));
}

TEST(BundleTool, BuildRefusesSourcesTheGameWouldRefuse) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"no manifest", [](const fs::path& d) { fs::remove(d / "manifest.json"); }, 2, "cannot read"},
        {"manifest not JSON", [](const fs::path& d) { put(d / "manifest.json", "{nope"); }, 1,
         "src/manifest.json is not valid JSON at byte 3"},
        {"named file missing", [](const fs::path& d) { fs::remove(d / "note.txt"); }, 1,
         "names note.txt, which is not a file"},
        {"named file leaves the folder",
         [](const fs::path& d) {
             fs::remove(d / "note.txt");
             put(d.parent_path() / "secret.txt", "outside");
             fs::create_symlink(d.parent_path() / "secret.txt", d / "note.txt");
         },
         1, "names note.txt, which is not a file"},
        {"scene with a typing error",
         [](const fs::path& d) { put(d / "scenes/tiny.json", R"({"name": "T", "objets": []})"); }, 1,
         "the game would refuse this bundle: scenes/tiny.json: unknown key \"objets\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir t;
        sceneSources(t.path() / "src");
        c.spoil(t.path() / "src");
        const fs::path out = t.path() / "x.bundle";
        ToolRun r = bundleTool({"build", (t.path() / "src").string(), out.string()});
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(BundleTool, ListRefusesWhatTheGameRefuses) {
    testing_support::TempDir t;
    auto zipOf = [](std::vector<std::pair<std::string, std::string>> entries) {
        engine::ZipWriter w;
        for (auto& [n, b] : entries) w.add(n, b);
        return w.finish();
    };
    const std::string manifest = R"({"name": "x", "kind": "assets", "assets": []})";
    const std::string good = zipOf({{"manifest.json", manifest}});
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"not a ZIP", "plain text", "not a ZIP archive"},
        {"truncated", good.substr(0, good.size() - 10), "not a ZIP archive"},
        {"escaping entry", zipOf({{"manifest.json", manifest}, {"../up.txt", "x"}}), "leaves the archive"},
        {"absolute entry", zipOf({{"manifest.json", manifest}, {"/abs.txt", "x"}}), "is an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = t.path() / "case.bundle";
        put(file, c.bytes);
        ToolRun r = bundleTool({"list", file.string()});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("is refused: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // The same limits as the game's settings: a settings file can lower them.
    const fs::path file = t.path() / "good.bundle";
    put(file, zipOf({{"manifest.json", manifest}, {"a", ""}, {"b", ""}}));
    EXPECT_EQ(bundleTool({"list", file.string()}).code, 0);
    put(t.path() / "settings.json", R"({"bundle_max_entries": 2})");
    ToolRun limited =
        bundleTool({"--settings", (t.path() / "settings.json").string(), "list", file.string()});
    EXPECT_EQ(limited.code, 1) << limited.out;
    EXPECT_NE(limited.out.find("3 entries, more than the 2 allowed"), std::string::npos) << limited.out;

    EXPECT_EQ(bundleTool({"list", (t.path() / "missing.bundle").string()}).code, 2);
    EXPECT_EQ(bundleTool({"pack"}).code, 2);
}

TEST(BundleTool, TheDemoBundlesOfTheDevServerOpen) {
    const fs::path dir = TESSARO_BINARY_DIR "/dev-server/bundles";
    ToolRun assets = bundleTool({"list", (dir / "demo-assets.bundle").string()});
    ASSERT_EQ(assets.code, 0) << assets.out;
    EXPECT_NE(assets.out.find("asset Gem texture img/gem.png"), std::string::npos) << assets.out;
    EXPECT_NE(assets.out.find("asset Fanfare audio sfx/fanfare.wav"), std::string::npos) << assets.out;
    ToolRun scene = bundleTool({"list", (dir / "demo-scene.bundle").string()});
    ASSERT_EQ(scene.code, 0) << scene.out;
    EXPECT_NE(scene.out.find("scene scenes/BundleDemoScene.json \"BundleDemoScene\""), std::string::npos)
        << scene.out;
}
