// Pictures written as PNG files and read back by SDL_image: every pixel (colour and alpha) the same,
// from each 32-bit layout the renderers use; a file that cannot be made gives the reason and no file.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/PngWriter.h"
#include "support/TestEngine.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

/// A w x h picture whose every pixel differs from its neighbours in each channel.
SurfacePtr pattern(Uint32 format, int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 px =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 7 + y), static_cast<Uint8>(y * 13),
                            static_cast<Uint8>(x * y), static_cast<Uint8>(255 - x * 3));
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = px;
        }
    return s;
}

SDL_Color at(const SDL_Surface& s, int x, int y) {
    const Uint32 px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch)[x];
    SDL_Color c;
    SDL_GetRGBA(px, s.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace

TEST(PngWriter, WritesEveryPixelAsItIsFromEachLayout) {
    testing_support::TempDir dir;
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ABGR8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        const auto picture = pattern(format, 37, 23);
        const auto file = dir.path() / "picture.png";
        std::string error;
        ASSERT_TRUE(engine::PngWriter::write(*picture, file, error)) << error;
        SurfacePtr read(IMG_Load(file.c_str()), &SDL_FreeSurface);
        ASSERT_NE(read, nullptr) << IMG_GetError();
        ASSERT_EQ(read->w, 37);
        ASSERT_EQ(read->h, 23);
        int differ = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                const SDL_Color a = at(*picture, x, y), b = at(*read, x, y);
                differ += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST(PngWriter, AFileThatCannotBeMadeGivesTheReasonAndNoFile) {
    testing_support::TempDir dir;
    const auto picture = pattern(SDL_PIXELFORMAT_ARGB8888, 4, 4);
    const auto file = dir.path() / "missing folder" / "picture.png";
    std::string error;
    EXPECT_FALSE(engine::PngWriter::write(*picture, file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565), &SDL_FreeSurface);
    error.clear();
    EXPECT_FALSE(engine::PngWriter::write(*small, dir.path() / "small.png", error)) << "16-bit pictures";
    EXPECT_FALSE(error.empty());
}
