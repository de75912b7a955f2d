#pragma once
// PngWriter: writes a picture to a PNG file fast (libpng at zlib level 1, rows unfiltered: on the
// game's screens, flat areas for the most part, that is both faster and smaller than the Sub
// filter), RGBA 8 bits a channel. Screenshots of a 1080x1920 frame are written several times faster
// than at libpng's default settings.

#include <SDL.h>

#include <filesystem>
#include <string>

namespace engine {

class PngWriter {
  public:
    /// Writes the surface (any 32-bit format SDL knows) to `file`; false and the reason in `error`
    /// when it cannot. A file that failed half-way is removed. `opaque`: every pixel is written
    /// fully opaque, whatever its alpha (a picture of the screen, which has no see-through pixels).
    static bool write(const SDL_Surface& surface, const std::filesystem::path& file, std::string& error,
                      bool opaque = false);
};

}  // namespace engine
