// A PNG file is decoded when its pixels are first asked for (a damaged one cut short is refused at
// once); a picture read from a file lets its CPU copy go (releasePixels) and reads the same pixels
// again from the file when something asks for them; a picture made in code or changed since keeps its
// copy; a file that is gone by then gives clear pixels of the same size.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/AtomicFile.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Texture;

namespace {

const fs::path kCoin = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Sprites/Pieces/Coin.png";

bool same(Color a, Color b) {
    const SDL_Color x = a.toSdl(), y = b.toSdl();
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

TEST(TexturePixels, APngFileIsDecodedWhenItsPixelsAreFirstAskedFor) {
    // With an alpha channel and without one (converted to RGBA on decoding): every pixel the same
    // as the bytes decoded at once.
    const fs::path backdrop = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Sprites/UI/Background.png";
    std::string bytes;
    for (const fs::path& file : {kCoin, backdrop}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(engine::readFile(file, bytes));
        auto decoded =
            Texture::fromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        auto t = Texture::fromFile(file);
        ASSERT_TRUE(t && decoded);
        EXPECT_FALSE(t->hasPixels()) << "nothing decoded at load";
        EXPECT_EQ(t->width(), decoded->width());
        EXPECT_EQ(t->height(), decoded->height());
        EXPECT_EQ(t->name(), file.stem().string());
        const SDL_Surface &a = t->surface(), &b = decoded->surface();
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        int differing = 0;
        for (int y = 0; y < a.h; ++y)
            differing += std::memcmp(static_cast<const char*>(a.pixels) + y * a.pitch,
                                     static_cast<const char*>(b.pixels) + y * b.pitch,
                                     static_cast<size_t>(a.w) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
        EXPECT_TRUE(t->hasPixels());
    }
    ASSERT_TRUE(engine::readFile(kCoin, bytes));

    // A file cut short (no last chunk) is refused at load, as before, with the file named.
    testing_support::TempDir dir;
    const fs::path cut = dir.path() / "cut.png";
    ASSERT_TRUE(engine::writeFileAtomically(cut, bytes.substr(0, bytes.size() / 2)));
    std::string error;
    EXPECT_EQ(Texture::fromFile(cut, &error), nullptr);
    EXPECT_NE(error.find(cut.string()), std::string::npos) << error;
}

TEST(TexturePixels, AFilePictureReleasedReadsTheSamePixelsAgain) {
    auto t = Texture::fromFile(kCoin);
    ASSERT_TRUE(t);
    const int w = t->width(), h = t->height();
    const bool opaque = t->opaque();
    std::vector<Color> before;
    for (int k = 0; k < std::min(w, h); k += 5) before.push_back(t->getPixel(k, k));
    const auto revision = t->revision();

    t->releasePixels();
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(t->width(), w);
    EXPECT_EQ(t->height(), h);
    EXPECT_EQ(t->opaque(), opaque);
    EXPECT_FALSE(t->hasPixels()) << "whether it is opaque was kept, not read again";

    for (int k = 0, i = 0; k < std::min(w, h); k += 5, ++i)
        EXPECT_TRUE(same(t->getPixel(k, k), before[static_cast<size_t>(i)])) << k;
    EXPECT_TRUE(t->hasPixels());
    EXPECT_EQ(t->revision(), revision) << "the same picture: renderers keep their copies";
}

TEST(TexturePixels, PicturesThatTheirFileDoesNotHoldKeepTheirCopy) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Texture>()> make;
    };
    const Case cases[] = {
        {"made in code", [] { return Texture::solid(8, 8, Color::red()); }},
        {"from bytes", [] { return Texture::fromRgba(2, 2, std::vector<std::uint8_t>(16, 200)); }},
        {"read from a file, then changed",
         [] {
             auto t = Texture::fromFile(kCoin);
             t->setPixel(1, 1, Color::blue());
             return t;
         }},
        {"read from a file, written into through its surface",
         [] {
             auto t = Texture::fromFile(kCoin);
             static_cast<std::uint8_t*>(t->surface().pixels)[0] = 7;
             t->markChanged();
             return t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = c.make();
        ASSERT_TRUE(t);
        const Color corner = t->getPixel(1, 1);
        t->releasePixels();
        EXPECT_TRUE(t->hasPixels());
        EXPECT_TRUE(same(t->getPixel(1, 1), corner));
    }
}

TEST(TexturePixels, AFileGoneSinceTheReleaseGivesClearPixelsOfTheSameSize) {
    testing_support::TempDir dir;
    const fs::path copy = dir.path() / "coin.png";
    fs::copy_file(kCoin, copy);
    auto t = Texture::fromFile(copy);
    ASSERT_TRUE(t);
    const int w = t->width(), h = t->height();
    t->releasePixels();
    fs::remove(copy);
    EXPECT_EQ(t->surface().w, w);
    EXPECT_EQ(t->surface().h, h);
    EXPECT_TRUE(same(t->getPixel(w / 2, h / 2), Color::clear()));
}

}  // namespace
