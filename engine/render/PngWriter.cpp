/*
 * Encodes a surface as a PNG one row at a time, through a single reused row buffer. write() checks
 * the input, owns the buffer, the file and the libpng structs, and cleans up on every outcome;
 * encode() only borrows them, because a libpng error leaves it by a long jump. The error text
 * travels back in a Failure that libpng holds a pointer to, so it must outlive the encoding.
 */
#include "engine/render/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Covers early exits; write() normally releases the file and closes it itself to see the result.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// Where libpng's errors go: the message is kept and the encoder jumps back out.
struct Failure {
    char message[256] = {0};
};

void onError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng error");
    // libpng requires that an error handler never returns; this lands at the setjmp in encode().
    png_longjmp(png, 1);
}

// Given to libpng so that its default handler does not print warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

/// The encoding itself. libpng reports errors by a long jump back here, so this function holds no
/// object with a destructor: the caller owns the buffers and the file.
bool encode(png_structp png, png_infop info, std::FILE* file, const SDL_Surface& s, SDL_Surface& row,
            Uint8* rgba, bool opaque) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.w), static_cast<png_uint_32>(s.h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < s.h; ++y) {
        const auto* from =
            static_cast<const Uint8*>(s.pixels) + static_cast<size_t>(y) * static_cast<size_t>(s.pitch);
        // The row surface wraps the same memory as rgba, so the converted pixels are what gets
        // adjusted and written below.
        if (SDL_ConvertPixels(s.w, 1, s.format->format, from, s.pitch, SDL_PIXELFORMAT_RGBA32, row.pixels,
                              row.pitch) != 0)
            return false;
        if (opaque)
            for (int x = 0; x < s.w; ++x) rgba[x * 4 + 3] = 255;
        png_write_row(png, rgba);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool PngWriter::write(const SDL_Surface& surface, const std::filesystem::path& file, std::string& error,
                      bool opaque) {
    // Checked before the file is opened, so a refused picture leaves an existing file untouched.
    if (!surface.format || surface.format->BytesPerPixel != 4 || surface.w <= 0 || surface.h <= 0) {
        error = "not a 32-bit picture";
        return false;
    }
    std::vector<Uint8> rowPixels(static_cast<size_t>(surface.w) * 4);
    // This surface borrows rowPixels rather than copying it, so the vector is declared first and
    // destroyed last.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> row(
        SDL_CreateRGBSurfaceWithFormatFrom(rowPixels.data(), surface.w, 1, 32, surface.w * 4,
                                           SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    if (!row) {
        error = SDL_GetError();
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    Failure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && encode(png, info, out.get(), surface, *row, rowPixels.data(), opaque);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // Closing flushes buffered data, so a full disk may show only here. The close stands left of
    // && so that it also runs after a failed encoding.
    ok = std::fclose(out.release()) == 0 && ok;
    if (!ok) {
        // The message stays empty when the failure did not come through libpng's error handler,
        // such as a failed row conversion or close.
        error = failure.message[0] ? failure.message : "the file could not be written";
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return ok;
}

}  // namespace engine
