#pragma once
// Small videos of known pictures for the video tests: frame i shows the bits of i as eight
// vertical bars (white for 1, black for 0, lowest bit on the left), which survive lossy encoding
// and scaling, so a test can read back which frame a texture or a screenshot shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/video/VideoEncoder.h"

namespace video_test {

constexpr int kBars = 8;

inline std::vector<std::uint8_t> barsPicture(int index, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bar = x * kBars / width;
            const std::uint8_t v = (index >> bar) & 1 ? 255 : 0;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return rgba;
}

/// The same picture with changing noise along its bottom quarter, so that a file holds far more
/// pictures than header (a cut through it keeps its header).
inline std::vector<std::uint8_t> noisyBarsPicture(int index, int width, int height) {
    auto rgba = barsPicture(index, width, height);
    std::uint32_t r = 2463534242u + static_cast<std::uint32_t>(index) * 7919u;
    for (int y = height * 3 / 4; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            r ^= r << 13;
            r ^= r >> 17;
            r ^= r << 5;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(r >> 8);
            p[2] = static_cast<std::uint8_t>(r >> 16);
        }
    return rgba;
}

/// Writes `frames` pictures at `fps` (MPEG-4 at a high rate: nearly lossless at this size).
inline std::filesystem::path makeBarsVideo(const std::filesystem::path& file, int frames, int fps = 60,
                                           int width = 128, int height = 32) {
    engine::VideoEncoder enc;
    std::string why;
    EXPECT_TRUE(enc.open(
        file, {.width = width, .height = height, .frameRate = fps, .bitRate = 4'000'000, .codec = "mpeg4"},
        &why))
        << why;
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(enc.addFrame(noisyBarsPicture(i, width, height), &why)) << why;
    EXPECT_TRUE(enc.finish(&why)) << why;
    return file;
}

/// The number the bars of an RGBA picture spell, read along its middle row; -1 when a bar is
/// neither clearly white nor clearly black.
inline int readBars(const std::vector<std::uint8_t>& rgba, int width, int height) {
    int value = 0;
    for (int b = 0; b < kBars; ++b) {
        const int x = (2 * b + 1) * width / (2 * kBars);
        const std::uint8_t v = rgba[(static_cast<std::size_t>(height / 2) * width + x) * 4];
        if (v > 200)
            value |= 1 << b;
        else if (v > 55)
            return -1;
    }
    return value;
}

/// The same read from a texture.
inline int readBars(const engine::Texture& t) {
    int value = 0;
    for (int b = 0; b < kBars; ++b) {
        const int x = (2 * b + 1) * t.width() / (2 * kBars);
        const float v = t.getPixel(x, t.height() / 2).r;
        if (v > 200.0f / 255)
            value |= 1 << b;
        else if (v > 55.0f / 255)
            return -1;
    }
    return value;
}

}  // namespace video_test
