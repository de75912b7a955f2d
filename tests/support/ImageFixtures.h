#pragma once
// Encoded images made by the tests: a valid PNG of any size whose pixels are all black, and a
// JPEG header that names any size. A large PNG of one colour compresses a thousandfold (30000x30000
// pixels in about 875 KB): the picture a decoder would allocate is gigabytes.

#include <cstdint>
#include <string>

namespace testing_support {

/// A complete 8-bit greyscale PNG of width x height black pixels.
std::string blackPng(std::uint32_t width, std::uint32_t height);

/// The first bytes of a baseline JPEG (SOI, a start-of-frame segment naming width x height, EOI);
/// no pixel data.
std::string jpegHeader(std::uint16_t width, std::uint16_t height);

}  // namespace testing_support
