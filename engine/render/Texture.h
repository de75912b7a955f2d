#pragma once
// Texture: an image in memory (an SDL_Surface in RGBA32) that renderers draw. The pixels stay on
// the CPU side so that a picture can be drawn by the window's renderer and by the offscreen
// renderer alike; each renderer keeps its own uploaded copy and refreshes it when the revision
// changes. Textures come from PNG/JPEG files or bytes (SDL2_image) or are made in code.
//
// A picture read from a file and never changed since can let its CPU copy go once a renderer
// holds it (releasePixels): the pixels come back from the file, decoded again, the next time
// anything reads them. Pictures made in code or changed keep theirs.
//
// Main thread only.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/ImageHeader.h"

namespace engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// The largest picture made from encoded bytes. A larger one is refused from its header, before
/// any pixel is allocated (a small file can name a picture of gigabytes).
struct ImageSizeLimit {
    std::uint32_t maxWidth = 4096;
    std::uint32_t maxHeight = 4096;
};

class Texture {
  public:
    /// Takes the pixels of a surface (converted to RGBA32 when needed). A null or unconvertible
    /// surface gives a 1x1 white texture, so that drawing stays safe.
    explicit Texture(SurfacePtr surface, std::string name = {});
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// A PNG or JPEG file; null (and the reason in `error`) when it cannot be read.
    static std::shared_ptr<Texture> fromFile(const std::filesystem::path& file, std::string* error = nullptr);
    /// An encoded image (PNG, JPEG) in memory, as a web request delivers it; null (and the reason
    /// in `error`) on bad bytes, on another format and on a picture larger than `limit`.
    static std::shared_ptr<Texture> fromBytes(std::span<const std::uint8_t> bytes,
                                              std::string* error = nullptr, std::string name = {},
                                              ImageSizeLimit limit = {});
    /// Null when the picture the header names fits the limit, else the reason.
    static std::optional<std::string> exceedsLimit(const ImageHeader& header, ImageSizeLimit limit);
    /// A copy of an SDL surface (text rendered by SDL2_ttf, for instance).
    static std::shared_ptr<Texture> fromSurface(const SDL_Surface& surface, std::string name = {});
    /// A texture of one colour.
    static std::shared_ptr<Texture> solid(int width, int height, Color color, std::string name = {});
    /// Raw RGBA bytes, 4 per pixel, rows from the top; null when the size does not match.
    static std::shared_ptr<Texture> fromRgba(int width, int height, std::span<const std::uint8_t> rgba,
                                             std::string name = {});

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixels (RGBA32), decoded from the file again when they were released. Call
    /// markChanged() after writing into them.
    SDL_Surface& surface() const;
    /// Lets the CPU copy go when the picture can be read from its file again (read from a file and
    /// unchanged since); a renderer that holds an uploaded copy calls it. Whether the picture is
    /// opaque is worked out first, so that drawing does not need the pixels back.
    void releasePixels() const;
    /// False while the CPU copy is released.
    bool hasPixels() const { return surface_ != nullptr; }

    /// The pixel at column x, row y (rows from the top); clear outside the image.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, Color color);
    /// Replaces the pixels with RGBA bytes of the same size (video frames); false on a size mismatch.
    bool updateRgba(std::span<const std::uint8_t> rgba);
    /// Replaces the picture with a new one (any size).
    void replace(SurfacePtr surface);
    /// Tells the renderers that the pixels changed (and that the file no longer holds them).
    void markChanged() {
        ++revision_;
        file_.clear();
    }
    /// True when every pixel is fully opaque (worked out once per revision); renderers then copy
    /// the pixels without blending.
    bool opaque() const;
    std::uint64_t revision() const { return revision_; }

    /// Unique among the textures alive; renderers key their uploads by it.
    std::uint64_t id() const;
    /// Expires when this texture goes (renderers drop their uploads then).
    std::weak_ptr<const void> lifetime() const { return token_; }

  private:
    mutable SurfacePtr surface_;  // null while released
    std::filesystem::path file_;  // the file the pixels can be read again from; empty when none
    int width_ = 0, height_ = 0;
    std::string name_;
    std::uint64_t revision_ = 0;
    std::shared_ptr<const void> token_;
    mutable std::uint64_t opaqueRevision_ = ~0ull;
    mutable bool opaque_ = false;
};

}  // namespace engine
