// Built-in resources found by path without extension: the first existing file in the order of the
// known extensions, a kind of resource trying only the extensions its readers take, and paths that
// leave the resources folder refused.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using Kind = engine::Engine::ResourceKind;

namespace {

struct ResourceFile : ::testing::Test {
    testing_support::TempDir dir;
    fs::path resources = dir.path() / "assets" / "Resources";
    std::unique_ptr<engine::Engine> e;

    void SetUp() override {
        // One name held by files of several kinds, so that each kind's choice shows.
        fs::create_directories(resources / "Mixed");
        for (const char* name : {"Mixed/Thing.json", "Mixed/Thing.png", "Mixed/Thing.ogg", "Mixed/Thing.ttf",
                                 "Mixed/Tune.jpg", "Mixed/Tune.wav", "Plain", "Photo.jpg", "Song.ogg"})
            std::ofstream(resources / name) << "x";
        fs::create_directories(resources / "Folder.png");  // a folder is never a resource's file
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = dir.path() / "assets";
        e = std::make_unique<engine::Engine>(o);
    }
};

TEST_F(ResourceFile, EachKindTakesTheFirstOfItsOwnExtensions) {
    struct Case {
        const char* path;
        Kind kind;
        const char* found;  // relative to the resources folder; empty: none
    } cases[] = {
        {"Mixed/Thing", Kind::Any, "Mixed/Thing.json"},
        {"Mixed/Thing", Kind::Image, "Mixed/Thing.png"},
        {"Mixed/Thing", Kind::Sound, "Mixed/Thing.ogg"},
        {"Mixed/Thing", Kind::Font, "Mixed/Thing.ttf"},
        {"Mixed/Tune", Kind::Any, "Mixed/Tune.jpg"},
        {"Mixed/Tune", Kind::Image, "Mixed/Tune.jpg"},
        {"Mixed/Tune", Kind::Sound, "Mixed/Tune.wav"},
        {"Mixed/Tune", Kind::Font, ""},
        {"Plain", Kind::Image, "Plain"},
        {"Plain", Kind::Sound, "Plain"},
        {"Photo", Kind::Sound, ""},
        {"Photo", Kind::Any, "Photo.jpg"},
        {"Song", Kind::Image, ""},
        {"Song", Kind::Sound, "Song.ogg"},
        {"Folder", Kind::Image, ""},
        {"Folder", Kind::Any, ""},
        {"../Resources/Plain", Kind::Any, ""},
        {"Missing", Kind::Any, ""},
    };
    for (const auto& c : cases) {
        const fs::path want = *c.found ? resources / c.found : fs::path();
        EXPECT_EQ(e->resourceFile(c.path, c.kind), want) << c.path << " as kind " << static_cast<int>(c.kind);
    }
    EXPECT_EQ(e->resourceFile((resources / "Plain").string()), fs::path()) << "an absolute path is refused";
}

}  // namespace
