#pragma once
// A drawn frame's pixels as bytes, row after row without the surface's padding, and how many
// pixels two such frames differ in: for tests that compare frames drawn two ways.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace testing_support {

/// The surface's pixels (4 bytes each), rows packed; empty (and a test failure) for no surface.
std::vector<std::uint8_t> surfacePixels(const SDL_Surface* surface);

/// How many 4-byte pixels differ between two frames of the same size; -1 when their sizes differ.
long long differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace testing_support
