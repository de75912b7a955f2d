#include "engine/render/ImageHeader.h"

#include <array>
#include <cstring>

namespace engine {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t bigEndian16(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Start-of-frame markers (baseline, extended, progressive, lossless, arithmetic): every 0xC0..0xCF
// except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(std::uint8_t marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Markers that stand alone, without a length: TEM, RST0..RST7, SOI.
bool standsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(std::span<const std::uint8_t> b, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<ImageHeader> {
        if (why) *why = reason;
        return std::nullopt;
    };
    auto sized = [&](ImageHeader h) -> std::optional<ImageHeader> {
        if (h.width == 0 || h.height == 0) return fail("the image header gives no size");
        return h;
    };

    // PNG: the signature, then the IHDR chunk (length 13) holding width and height.
    if (b.size() >= kPngSignature.size() &&
        std::memcmp(b.data(), kPngSignature.data(), kPngSignature.size()) == 0) {
        if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
            return fail("the PNG has no IHDR header");
        return sized({Format::Png, bigEndian32(b.data() + 16), bigEndian32(b.data() + 20)});
    }

    // JPEG: SOI, then segments (marker, 16-bit length) up to the first start of frame.
    if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) {
        size_t at = 2;
        while (at + 1 < b.size()) {
            if (b[at] != 0xff) return fail("the JPEG's segments are damaged");
            const std::uint8_t marker = b[at + 1];
            if (marker == 0xff) {  // fill byte before a marker
                ++at;
                continue;
            }
            if (standsAlone(marker)) {
                at += 2;
                continue;
            }
            if (marker == 0xd9 || marker == 0xda) return fail("the JPEG has no frame header");  // EOI, SOS
            if (at + 4 > b.size()) break;
            const std::uint32_t length = bigEndian16(b.data() + at + 2);
            if (length < 2) return fail("the JPEG's segments are damaged");
            if (isStartOfFrame(marker)) {
                // length, precision, height, width
                if (at + 9 > b.size()) break;
                return sized({Format::Jpeg, bigEndian16(b.data() + at + 7), bigEndian16(b.data() + at + 5)});
            }
            at += 2 + length;
        }
        return fail("the JPEG ends before its frame header");
    }
    return fail("not a PNG or JPEG image");
}

}  // namespace engine
