// The window's renderer (an accelerated one, software GL on Xvfb) holds its own copy of each
// picture: once it has uploaded a picture read from a file, the CPU copy goes, and later frames
// draw from the upload without reading the file again. The software renderer (screenshots) keeps
// the CPU copy, which it makes its scaled copies from.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {

TEST(WindowTextures, AnUploadedFilePictureLetsItsCpuCopyGoAndStaysDrawable) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display (ctest runs it under Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
        SDL_CreateWindow("textures", 0, 0, 64, 64, SDL_WINDOW_HIDDEN), &SDL_DestroyWindow);
    ASSERT_TRUE(window) << SDL_GetError();
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> gpu(
        SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED), &SDL_DestroyRenderer);
    ASSERT_TRUE(gpu) << SDL_GetError();
    {
        engine::RenderContext context(*gpu, false, nullptr);
        auto coin = engine::Texture::fromFile(fs::path(TESSARO_SOURCE_DIR) /
                                              "assets/Resources/Sprites/Pieces/Coin.png");
        auto made = engine::Texture::solid(16, 16, engine::Color::red());
        ASSERT_TRUE(coin && made);
        SDL_Texture* first = context.upload(*coin);
        ASSERT_TRUE(first);
        EXPECT_FALSE(coin->hasPixels()) << "the window's copy is enough";
        EXPECT_EQ(context.upload(*coin), first);
        EXPECT_FALSE(coin->hasPixels()) << "an upload that is up to date reads nothing";
        ASSERT_TRUE(context.upload(*made));
        EXPECT_TRUE(made->hasPixels()) << "a picture made in code has no file to come back from";

        // The software renderer draws from the CPU copy: it comes back from the file and stays.
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(target);
        std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> software(SDL_CreateSoftwareRenderer(target),
                                                                        &SDL_DestroyRenderer);
        ASSERT_TRUE(software);
        {
            engine::RenderContext offscreen(*software, true, nullptr);
            ASSERT_TRUE(offscreen.upload(*coin));
            EXPECT_TRUE(coin->hasPixels());
        }
        software.reset();
        SDL_FreeSurface(target);
    }
    // The video subsystem stays up, as in the other window tests: closing it unloads the GL driver,
    // whose few allocations left behind the leak check could then not name.
}

}  // namespace
