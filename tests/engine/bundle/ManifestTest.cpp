// The manifest's contract: which documents are bundles' manifests and why the others are not.
#include <gtest/gtest.h>

#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/ZipArchive.h"

using namespace engine;

// The two contracts checked here are that a full manifest survives a trip through toJson() and
// that "version", "assets" and "scenes" may be left out of an assets bundle.
TEST(BundleManifest, ReadsTheContractKeys) {
    std::string why;
    auto m = BundleManifest::parse(R"({"name": "demo", "kind": "scenes", "version": 3,
        "assets": [{"name": "Logo", "type": "texture", "path": "img/logo.png"},
                   {"name": "Intro", "type": "audio", "path": "intro.ogg"}],
        "scenes": ["scenes/a.json", "scenes/b.json"]})",
                                   &why);
    // ASSERT rather than EXPECT, since the lines below dereference m and a refused document leaves
    // nothing to dereference.
    ASSERT_TRUE(m) << why;
    EXPECT_EQ(m->name, "demo");
    EXPECT_EQ(m->kind, BundleKind::Scenes);
    ASSERT_EQ(m->assets.size(), 2u);
    EXPECT_EQ(m->assets[1].type, BundleAssetType::Audio);
    EXPECT_EQ(m->assets[1].path, "intro.ogg");
    EXPECT_EQ(m->scenes, (std::vector<std::string>{"scenes/a.json", "scenes/b.json"}));
    EXPECT_EQ(m->findAsset("Logo")->path, "img/logo.png");
    // Asset names are matched exactly, case included, and a miss gives a null pointer instead of
    // an error.
    EXPECT_EQ(m->findAsset("logo"), nullptr);
    // Written back it reads the same.
    auto again = BundleManifest::parse(m->toJson().dump(), &why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->toJson(), m->toJson());

    auto bare = BundleManifest::parse(R"({"name": "empty", "kind": "assets"})", &why);
    ASSERT_TRUE(bare) << why;
    EXPECT_TRUE(bare->assets.empty());
}

// A refusal must say what is wrong and where, so each case pairs a document with a fragment that
// its message has to contain.
TEST(BundleManifest, RefusesWhatIsNotAManifest) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Kinds are case sensitive, so "Assets" is refused. An asset name may appear once even when
    // the paths differ, as "A" with paths "a" and "b" shows. The two kinds treat scenes in
    // opposite ways: a scene bundle without a scene is refused, and so is an assets bundle that
    // lists one.
    const Case cases[] = {
        {"", "manifest.json is not valid JSON at byte 1"},
        {"[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]", "manifest.json is nested deeper than 16 levels"},
        {R"({"kind": "assets"})", "has no \"name\""},
        {R"({"name": "", "kind": "assets"})", "\"name\" must be a non-empty text"},
        {R"({"name": 7, "kind": "assets"})", "\"name\" must be a non-empty text"},
        {R"({"name": "x"})", "has no \"kind\""},
        {R"({"name": "x", "kind": "Assets"})", "\"kind\" must be \"assets\" or \"scenes\""},
        {R"({"name": "x", "kind": "assets", "assets": {}})", "\"assets\" must be an array"},
        {R"({"name": "x", "kind": "assets", "assets": ["a.png"]})", "assets[0] must be an object"},
        {R"({"name": "x", "kind": "assets", "assets": [{"name": "A", "path": "a"}]})",
         "assets[0] has no \"type\""},
        {R"({"name": "x", "kind": "assets", "assets": [{"name": "A", "type": "model", "path": "a"}]})",
         "must be texture, text, audio or bytes"},
        {R"({"name": "x", "kind": "assets", "assets": [{"name": "A", "type": "text", "path": "/a"}]})",
         "absolute path"},
        {R"({"name": "x", "kind": "assets", "assets": [{"name": "A", "type": "text", "path": "dir/"}]})",
         "names a folder"},
        {R"({"name": "x", "kind": "assets", "assets": [{"name": "A", "type": "text", "path": "a"},
                                                      {"name": "A", "type": "text", "path": "b"}]})",
         "\"A\" is given twice"},
        {R"({"name": "x", "kind": "scenes"})", "a scene bundle lists at least one scene"},
        {R"({"name": "x", "kind": "scenes", "scenes": "s.json"})", "\"scenes\" must be an array"},
        {R"({"name": "x", "kind": "scenes", "scenes": ["s.json", "s.json"]})", "listed twice"},
        {R"({"name": "x", "kind": "scenes", "scenes": ["../s.json"]})", "leaves the archive"},
        {R"({"name": "x", "kind": "assets", "scenes": ["s.json"]})", "an assets bundle lists no scenes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string why;
        EXPECT_FALSE(BundleManifest::parse(c.json, &why));
        // rfind with position 0 can match at the start alone, so this is a "starts with" test: the
        // message has to open with the name of the document.
        EXPECT_EQ(why.rfind("manifest.json", 0), 0u) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(BundleManifest, EntryPathsStayInsideTheArchive) {
    // Dots matter when they make up a whole segment, so "..a" and "a..b/c" pass. "dir/" passes as
    // an entry path too, although the manifest refuses it as the path of an asset because it names
    // a folder.
    for (const char* good : {"a", "img/logo.png", "a/b/c.json", "dir/", "..a", "a..b/c", ".hidden"})
        EXPECT_EQ(entryPathProblem(good), "") << good;
    // A ".." segment is refused even where the path would resolve inside the archive, as "a/.."
    // does. Empty segments, backslashes, a drive prefix and control characters are refused as
    // well.
    for (const char* bad :
         {"", "/a", "..", "../a", "a/../../b", "a/..", "./a", "a//b", "a\\b", "C:/a", "a\x01"})
        EXPECT_NE(entryPathProblem(bad), "") << bad;
}
