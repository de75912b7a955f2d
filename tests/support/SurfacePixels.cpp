/*
 * Copies a surface into packed bytes and counts differing 4-byte groups, so two frames can be
 * compared whatever their row padding.
 */
#include "support/SurfacePixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testing_support {

std::vector<std::uint8_t> surfacePixels(const SDL_Surface* s) {
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    const auto* p = static_cast<const std::uint8_t*>(s->pixels);
    std::vector<std::uint8_t> out;
    // Rows start pitch bytes apart, which may exceed w * 4, so only w * 4 bytes of each are taken.
    for (int y = 0; y < s->h; ++y) out.insert(out.end(), p + y * s->pitch, p + y * s->pitch + s->w * 4);
    return out;
}

long long differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    if (a == b) return 0;
    long long n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) ++n;
    return n;
}

}  // namespace testing_support
