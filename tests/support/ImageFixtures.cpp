#include "support/ImageFixtures.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

/// Raw deflate of `count` zero bytes; `last` ends the stream, otherwise a full flush leaves it open
/// and byte-aligned with no reference back, so that copies of it can follow each other.
std::string deflateZeros(std::size_t count, bool last) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    std::vector<Bytef> in(count, 0);
    std::string out;
    std::vector<Bytef> buf(1 << 16);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    int rc;
    do {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
        out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string blackPng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit greyscale, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);

    // Each row is a filter byte and one byte per pixel, all zero: the image data is that many
    // zeros, compressed as copies of one block of 8 MiB (compressed once) and a last piece.
    const std::uint64_t total = std::uint64_t{height} * (std::uint64_t{width} + 1);
    const std::size_t block = 8u << 20;
    std::string idat = "\x78\xda";  // zlib header: deflate, 32 KiB window, best compression
    if (total > block) {
        const std::string copy = deflateZeros(block, false);
        for (std::uint64_t i = 0; i < total / block; ++i) idat += copy;
    }
    idat += deflateZeros(static_cast<std::size_t>(total > block ? total % block : total), true);
    // Adler-32 of zeros: the byte sum stays 1, the second sum grows by 1 per byte.
    put32(idat, static_cast<std::uint32_t>(((total % 65521) << 16) | 1));
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

std::string jpegHeader(std::uint16_t width, std::uint16_t height) {
    std::string j = "\xff\xd8";
    // SOF0: length 11, 8-bit samples, height, width, one component (id 1, no subsampling, table 0)
    j += std::string("\xff\xc0\x00\x0b\x08", 5);
    j.push_back(static_cast<char>(height >> 8));
    j.push_back(static_cast<char>(height & 0xff));
    j.push_back(static_cast<char>(width >> 8));
    j.push_back(static_cast<char>(width & 0xff));
    j += std::string("\x01\x01\x11\x00", 4);
    j += "\xff\xd9";
    return j;
}

}  // namespace testing_support
