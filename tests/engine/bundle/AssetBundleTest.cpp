// Asset bundles: what a good bundle hands out, and every kind of hostile or broken archive refused
// with its reason before anything in it is used.
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Config.h"
#include "support/BundleFixtures.h"
#include "support/TestEngine.h"

using namespace engine;
using namespace bundle_test;
using nlohmann::json;

namespace {

/// Small limits so that the bomb fixtures stay small.
ArchiveLimits smallLimits() {
    ArchiveLimits l;
    l.maxEntries = 8;
    l.maxEntryBytes = 1 << 20;
    l.maxTotalBytes = 3 << 19;  // 1.5 MiB
    l.maxImage = {64, 32};
    l.maxDecodedBytes = 200000;  // the good bundle decodes to 132428 bytes
    return l;
}

std::string withManifest(const json& assets, const Entries& files, const std::string& kind = "assets",
                         const json& scenes = json::array()) {
    Entries e{{"manifest.json", manifest("x", kind, assets, scenes)}};
    e.insert(e.end(), files.begin(), files.end());
    return zipOf(e);
}

json bytesAsset(const std::string& path) {
    return json::array({{{"name", "A"}, {"type", "bytes"}, {"path", path}}});
}

}  // namespace

TEST(AssetBundle, HostileAndBrokenArchivesAreRefusedWithTheReason) {
    const std::string good = zipOf(assetsBundle());
    const std::string zeros(2 << 20, '\0');
    const std::string half(600 << 10, 'a');
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
        std::uint64_t decodedLimit = 0;  // 0: that of smallLimits()
    };
    const std::vector<Case> cases = {
        {"not a ZIP", "just some text, not an archive", "not a ZIP archive"},
        {"empty file", "", "not a ZIP archive"},
        {"truncated", good.substr(0, good.size() / 2), "not a ZIP archive"},
        {"truncated by a few bytes", good.substr(0, good.size() - 5), "not a ZIP archive"},
        {"zip bomb", withManifest(bytesAsset("zeros.bin"), {{"zeros.bin", zeros}}),
         "inflates past 1048576 bytes"},
        {"zip bomb whose header claims 100 bytes",
         withClaimedSize(withManifest(bytesAsset("zeros.bin"), {{"zeros.bin", zeros}}), "zeros.bin", 100),
         "the entry 'zeros.bin' inflates past 1048576 bytes"},
        {"entry a little larger than its header claims",
         withClaimedSize(withManifest(bytesAsset("a.bin"), {{"a.bin", std::string(5000, 'a')}}), "a.bin",
                         4000),
         "the entry 'a.bin' is damaged (its size does not match its header)"},
        {"bomb spread over entries",
         withManifest(json::array({{{"name", "A"}, {"type", "bytes"}, {"path", "a"}},
                                   {{"name", "B"}, {"type", "bytes"}, {"path", "b"}},
                                   {{"name", "C"}, {"type", "bytes"}, {"path", "c"}}}),
                      {{"a", half}, {"b", half}, {"c", half}}),
         "inflates past 1572864 bytes in all"},
        {"too many entries",
         zipOf({{"manifest.json", manifest("x", "assets", json::array())},
                {"1", ""},
                {"2", ""},
                {"3", ""},
                {"4", ""},
                {"5", ""},
                {"6", ""},
                {"7", ""},
                {"8", ""}}),
         "9 entries, more than the 8 allowed"},
        {"../ entry", withManifest(json::array(), {{"../evil.txt", "x"}}),
         "'../evil.txt' leaves the archive"},
        {"../ deeper in the path", withManifest(json::array(), {{"img/../../evil.txt", "x"}}),
         "leaves the archive"},
        {"absolute entry", withManifest(json::array(), {{"/etc/passwd", "x"}}),
         "'/etc/passwd' is an absolute path"},
        {"control character in an entry name", withManifest(json::array(), {{"a\nb.txt", "x"}}),
         "holds a control character"},
        {"entry twice",
         withRenamed(withManifest(json::array(), {{"a.txt", "x"}, {"b.txt", "y"}}), "b.txt", "a.txt"),
         "an entry name appears twice"},
        {"backslash entry", withManifest(json::array(), {{"..\\evil.txt", "x"}}), "uses '\\'"},
        {"drive letter entry", withManifest(json::array(), {{"C:evil.txt", "x"}}), "drive letter"},
        {"manifest path escaping", withManifest(bytesAsset("../a"), {{"a", "x"}}), "leaves the archive"},
        {"manifest names a missing file", withManifest(bytesAsset("missing.bin"), {}),
         "the asset \"A\" (missing.bin) is not in the archive"},
        {"manifest names a missing scene", withManifest(json::array(), {}, "scenes", json::array({"s.json"})),
         "the scene \"s.json\" is not in the archive"},
        {"manifest not JSON", zipOf({{"manifest.json", "{\"name\": \"x\", "}}),
         "manifest.json is not valid JSON at byte 15"},
        {"manifest nested too deep",
         zipOf({{"manifest.json", std::string(200, '[') + std::string(200, ']')}}),
         "manifest.json is nested deeper than 16 levels"},
        {"manifest is an array", zipOf({{"manifest.json", "[]"}}), "must be a JSON object"},
        {"no manifest", zipOf({{"readme.txt", "hi"}}), "holds no manifest.json"},
        {"texture that is no picture",
         withManifest(json::array({{{"name", "T"}, {"type", "texture"}, {"path", "t.png"}}}),
                      {{"t.png", "nope"}}),
         "the asset \"T\" (t.png) is refused as a picture: "},
        {"picture larger than the limit",
         withManifest(json::array({{{"name", "T"}, {"type", "texture"}, {"path", "t.png"}}}),
                      {{"t.png", pngOf(65, 8, Color::red())}}),
         "the asset \"T\" (t.png) is refused as a picture: the picture is 65x8 pixels, larger than the limit "
         "of 64x32"},
        {"pictures that decode past the limit together",
         [] {
             json assets = json::array();
             Entries files;
             for (int i = 0; i < 3; ++i) {
                 const std::string path = "p" + std::to_string(i) + ".png";
                 assets.push_back({{"name", "P" + std::to_string(i)}, {"type", "texture"}, {"path", path}});
                 files.emplace_back(path, pngOf(64, 32, Color::red()));
             }
             return withManifest(assets, files);
         }(),
         "the bundle's assets decode to more than the limit of 20000 bytes (at the asset \"P2\" (p2.png))",
         20000},
        {"a picture and a long sound past the limit together",
         withManifest(json::array({{{"name", "T"}, {"type", "texture"}, {"path", "t.png"}},
                                   {{"name", "S"}, {"type", "audio"}, {"path", "s.ogg"}}}),
                      {{"t.png", pngOf(64, 32, Color::red())}, {"s.ogg", oggOf(2.2)}}),
         "decode to more than the limit of 200000 bytes (at the asset \"S\" (s.ogg))"},
        {"a file named as bytes first, then as a picture past the limit",
         withManifest(json::array({{{"name", "B"}, {"type", "bytes"}, {"path", "big.png"}},
                                   {{"name", "P"}, {"type", "texture"}, {"path", "p.png"}},
                                   {{"name", "Q"}, {"type", "texture"}, {"path", "q.png"}},
                                   {{"name", "T"}, {"type", "texture"}, {"path", "big.png"}}}),
                      {{"big.png", pngOf(64, 32, Color::red())},
                       {"p.png", pngOf(64, 32, Color::blue())},
                       {"q.png", pngOf(64, 32, Color::green())}}),
         "decode to more than the limit of 20000 bytes (at the asset \"T\" (big.png))", 20000},
        {"sound that is no sound",
         withManifest(json::array({{{"name", "S"}, {"type", "audio"}, {"path", "s.mp3"}}}),
                      {{"s.mp3", "ID3..."}}),
         "not a WAV or OGG sound"},
        {"broken scene",
         withManifest(json::array(), {{"s.json", "{\"name\": \"S\", \"objects\": [{\"nam\": 1}]}"}}, "scenes",
                      json::array({"s.json"})),
         "s.json: objects[0]: unknown key \"nam\""},
        {"scene using an asset the manifest lacks",
         withManifest(
             json::array(),
             {{"s.json",
               R"({"name": "S", "objects": [{"name": "P", "image": {"picture": {"asset": "Gone"}}}]})"}},
             "scenes", json::array({"s.json"})),
         "uses the asset \"Gone\", which the manifest does not list"},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveLimits limits = smallLimits();
        if (c.decodedLimit) limits.maxDecodedBytes = c.decodedLimit;
        std::string why;
        EXPECT_FALSE(AssetBundle::openBytes(c.bytes, limits, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A bundle file is refused the same way.
        auto file = dir.path() / "case.bundle";
        ASSERT_TRUE(engine::writeFileAtomically(file, c.bytes));
        std::string fileWhy;
        EXPECT_FALSE(AssetBundle::openFile(file, limits, &fileWhy));
        EXPECT_EQ(fileWhy, why);
    }
    // The good bundle itself opens under the same limits.
    std::string why;
    EXPECT_TRUE(AssetBundle::openBytes(good, smallLimits(), &why)) << why;
}

TEST(AssetBundle, HandsOutEveryKindOfAssetUntilUnloaded) {
    testing_support::TestEngine t;
    std::string why;
    auto bundle = AssetBundle::openBytes(zipOf(assetsBundle()), ArchiveLimits{}, &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->name(), "demo");
    EXPECT_FALSE(bundle->isSceneBundle());
    EXPECT_EQ(bundle->describe(), "demo (AssetBundle: assets, 5 assets, 0 scenes)");
    EXPECT_EQ(bundle->assetNames(), (std::vector<std::string>{"Logo", "Greeting", "Beep", "Song", "Blob"}));

    auto logo = bundle->loadAsset(*t, "Logo");
    ASSERT_TRUE(logo && logo->texture());
    EXPECT_EQ(logo->type(), BundleAssetType::Texture);
    EXPECT_EQ(logo->texture()->width(), 8);
    EXPECT_EQ(logo->texture()->height(), 4);
    EXPECT_EQ(logo->texture()->getPixel(3, 2), Color::red());
    EXPECT_EQ(bundle->loadAsset(*t, "Logo"), logo);  // one object per asset

    EXPECT_EQ(bundle->loadAsset(*t, "Greeting")->text(), "Hello, bundle");
    EXPECT_EQ(bundle->loadAsset(*t, "Blob")->bytes(), std::string_view("\0\1\2\3", 4));
    auto beep = bundle->loadAsset(*t, "Beep");
    ASSERT_TRUE(beep && beep->audioClip());
    EXPECT_NEAR(beep->audioClip()->exactLength(), 0.5, 1e-6);
    EXPECT_EQ(beep->audioClip()->name(), "Beep");
    auto song = bundle->loadAsset(*t, "Song");
    ASSERT_TRUE(song && song->audioClip());
    EXPECT_NEAR(song->audioClip()->length(), 1.0, 0.01);
    EXPECT_EQ(song->audioClip()->frequency(), 22050);
    EXPECT_FALSE(logo->audioClip());
    EXPECT_FALSE(bundle->loadAsset(*t, "logo"));  // names are exact
    EXPECT_FALSE(bundle->loadAsset(*t, "img/logo.png"));

    // A clip handed to a source outlives the unload; the asset handles are emptied.
    std::shared_ptr<AudioClip> kept = song->audioClip();
    bundle->unload(*t);
    EXPECT_TRUE(bundle->unloaded());
    EXPECT_FALSE(logo->loaded());
    EXPECT_FALSE(logo->texture());
    EXPECT_TRUE(song->bytes().empty());
    EXPECT_TRUE(bundle->assetNames().empty());
    EXPECT_FALSE(bundle->loadAsset(*t, "Logo"));
    EXPECT_EQ(kept->name(), "Song");
    EXPECT_EQ(bundle->describe(), "demo (AssetBundle: unloaded)");
}

// A file that many assets name is read and decoded once: one picture, one clip, counted once
// against the decoded limit (naming one full-size picture 32 times fits as one picture does).
TEST(AssetBundle, AFileNamedManyTimesIsDecodedOnce) {
    testing_support::TestEngine t;
    json assets = json::array();
    for (int i = 0; i < 32; ++i)
        assets.push_back({{"name", "P" + std::to_string(i)}, {"type", "texture"}, {"path", "one.png"}});
    assets.push_back({{"name", "S1"}, {"type", "audio"}, {"path", "s.wav"}});
    assets.push_back({{"name", "S2"}, {"type", "audio"}, {"path", "s.wav"}});
    const std::string bytes =
        withManifest(assets, {{"one.png", pngOf(64, 32, Color::green())}, {"s.wav", wavOf(1.0)}});
    std::string why;
    auto bundle = AssetBundle::openBytes(bytes, smallLimits(), &why);
    ASSERT_TRUE(bundle) << why;
    ASSERT_TRUE(bundle->texture("P0"));
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(bundle->texture("P" + std::to_string(i)), bundle->texture("P0")) << i;
    EXPECT_EQ(bundle->texture("P31")->getPixel(3, 3), Color::green());
    auto s1 = bundle->loadAsset(*t, "S1");
    auto s2 = bundle->loadAsset(*t, "S2");
    ASSERT_TRUE(s1 && s2);
    ASSERT_TRUE(s1->audioClip());
    EXPECT_EQ(s1->audioClip(), s2->audioClip());
    EXPECT_EQ(s2->name(), "S2");
}

TEST(AssetBundle, LimitsComeFromTheSettings) {
    Config c;
    EXPECT_EQ(ArchiveLimits::fromConfig(c).maxEntryBytes, ArchiveLimits{}.maxEntryBytes);
    c.set("bundle_max_entries", 3);
    c.set("bundle_max_entry_bytes", 1000);
    c.set("bundle_max_total_bytes", -5);  // refused: the default stays
    c.set("web_max_image_width", 100);
    c.set("web_max_image_height", 70000);  // refused
    c.set("bundle_max_decoded_bytes", 5000);
    ArchiveLimits l = ArchiveLimits::fromConfig(c);
    EXPECT_EQ(l.maxDecodedBytes, 5000u);
    for (const long long refused : {0LL, -1LL, (1LL << 40) + 1}) {
        c.set("bundle_max_decoded_bytes", refused);
        EXPECT_EQ(ArchiveLimits::fromConfig(c).maxDecodedBytes, ArchiveLimits{}.maxDecodedBytes) << refused;
    }
    EXPECT_EQ(l.maxEntries, 3u);
    EXPECT_EQ(l.maxEntryBytes, 1000u);
    EXPECT_EQ(l.maxTotalBytes, ArchiveLimits{}.maxTotalBytes);
    EXPECT_EQ(l.maxImage.maxWidth, 100u);
    EXPECT_EQ(l.maxImage.maxHeight, ArchiveLimits{}.maxImage.maxHeight);
}
