#pragma once
// ImageHeader: the format and pixel size of an encoded image, read from its first bytes without
// decoding it, so that a picture from outside can be refused before its pixels are allocated.
// PNG (the IHDR chunk) and JPEG (the first start-of-frame segment) are recognised.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    /// The header of a PNG or JPEG image; nothing for other bytes, and for a header that names no
    /// size (or a zero one). `why` then says which.
    static std::optional<ImageHeader> read(std::span<const std::uint8_t> bytes, std::string* why = nullptr);
    /// "PNG" or "JPEG" (the type names SDL2_image's typed loader takes are "PNG" and "JPG").
    const char* formatName() const { return format == Format::Png ? "PNG" : "JPEG"; }
};

}  // namespace engine
