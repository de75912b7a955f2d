#include "engine/render/Texture.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

SurfacePtr whitePixel() {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    return s;
}

/// The surface in RGBA32 (the same one when it already is), or null.
SurfacePtr toRgba(SurfacePtr s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

/// An open file descriptor, closed on leaving.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(const std::filesystem::path& file)
        : fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

/// Reads `count` bytes at `offset` (fewer at the end of the file) into `out`.
bool readAt(int fd, off_t offset, size_t count, std::string& out) {
    out.resize(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out.data() + got, count - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

/// The whole file in one read (the decoder then reads from memory, not in small pieces).
bool readWhole(const std::filesystem::path& file, std::string& out) {
    FileDescriptor f(file);
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || st.st_size < 0) return false;
    return readAt(f.fd, 0, static_cast<size_t>(st.st_size), out);
}

/// Decodes a picture file as IMG_Load does (the type named by what follows the path's last dot),
/// from its bytes read at once.
SurfacePtr decodeFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!readWhole(file, bytes) || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    const std::string name = file.string();
    const auto dot = name.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return SurfacePtr(IMG_LoadTyped_RW(rw, 1, dot == std::string::npos ? nullptr : type.c_str()));
}

/// The largest side of a picture decoded on first use (larger ones are decoded at once).
constexpr std::uint32_t kMaxSide = 16384;

// Out-of-range channels are clamped first, as the cast to a byte would wrap them; 0.5 becomes 128.
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

Texture::Texture(SurfacePtr surface, std::string name)
    : surface_(toRgba(std::move(surface))), name_(std::move(name)), token_(std::make_shared<char>(0)) {
    if (!surface_) surface_ = whitePixel();
    if (surface_) {
        SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE);
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

SDL_Surface& Texture::surface() const {
    if (!surface_) {
        // Released: read from the file again; a file gone or damaged since gives clear pixels of
        // the same size, so that every size worked out from the picture still holds.
        SurfacePtr s(file_.empty() ? nullptr : decodeFile(file_));
        s = toRgba(std::move(s));
        if (!s || s->w != width_ || s->h != height_) {
            s.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
            if (s) SDL_FillRect(s.get(), nullptr, 0);
        }
        if (!s) s = whitePixel();  // out of memory: still something to draw from
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
        surface_ = std::move(s);
    }
    return *surface_;
}

void Texture::releasePixels() const {
    if (file_.empty() || !surface_) return;
    opaque();
    surface_.reset();
}

// The token's address serves as the id, so it stays the same when replace() swaps the surface. A
// later texture may get the address of a destroyed one; lifetime() tells them apart.
std::uint64_t Texture::id() const {
    return reinterpret_cast<std::uintptr_t>(token_.get());
}

std::shared_ptr<Texture> Texture::fromFile(const std::filesystem::path& file, std::string* error) {
    // A whole PNG file (its header read, its last chunk there) is decoded when its pixels are
    // first asked for, by a draw or a read: a run that never draws a picture never decodes it.
    // Only its first bytes (the header) and its last ones (the end chunk) are read here.
    FileDescriptor f(file);
    struct stat st {};
    std::string head, tail;
    if (f.fd >= 0 && ::fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(f.fd, 0, 64, head) &&
        (st.st_size < 12 || readAt(f.fd, st.st_size - 8, 8, tail))) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(head.data());
        auto header = ImageHeader::read(std::span<const std::uint8_t>(data, head.size()));
        const bool whole = st.st_size >= 12 && tail.size() == 8 && tail.compare(0, 4, "IEND") == 0;
        if (header && header->format == ImageHeader::Format::Png && whole &&
            !exceedsLimit(*header, {kMaxSide, kMaxSide})) {
            auto texture = std::make_shared<Texture>(nullptr, file.stem().string());
            texture->surface_.reset();
            texture->width_ = static_cast<int>(header->width);
            texture->height_ = static_cast<int>(header->height);
            texture->file_ = file;
            return texture;
        }
    }
    SurfacePtr s(IMG_Load(file.string().c_str()));
    if (!s) {
        if (error) *error = "cannot read image " + file.string() + ": " + IMG_GetError();
        return nullptr;
    }
    s = toRgba(std::move(s));
    if (!s) {
        if (error) *error = "cannot convert image " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(s), file.stem().string());
    texture->file_ = file;
    return texture;
}

// Each side is compared on its own and the limit itself is allowed: with the default limit
// 4096x4096 passes, while 4097x1 is refused.
std::optional<std::string> Texture::exceedsLimit(const ImageHeader& header, ImageSizeLimit limit) {
    if (header.width <= limit.maxWidth && header.height <= limit.maxHeight) return std::nullopt;
    return "the picture is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
           " pixels, larger than the limit of " + std::to_string(limit.maxWidth) + "x" +
           std::to_string(limit.maxHeight);
}

std::shared_ptr<Texture> Texture::fromBytes(std::span<const std::uint8_t> bytes, std::string* error,
                                            std::string name, ImageSizeLimit limit) {
    if (bytes.empty()) {
        if (error) *error = "no image bytes";
        return nullptr;
    }
    // The size comes from the header, before anything is decoded; the decoder is then told the
    // format the header showed, so that it cannot pick another one from the bytes.
    std::string why;
    auto header = ImageHeader::read(bytes, &why);
    if (!header) {
        if (error) *error = why;
        return nullptr;
    }
    if (auto tooLarge = exceedsLimit(*header, limit)) {
        if (error) *error = *tooLarge;
        return nullptr;
    }
    // SDL takes the length as an int, so a longer buffer must be turned away before the cast.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "the image is too large to read";
        return nullptr;
    }
    // The stream reads straight from the caller's bytes without copying them, so they must stay
    // valid until decoding ends.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const char* type = header->format == ImageHeader::Format::Png ? "PNG" : "JPG";
    // The 1 makes SDL_image close the stream, also when decoding fails, so it must not be closed
    // again here.
    SurfacePtr s(rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr);
    if (!s) {
        if (error) *error = std::string("cannot decode image: ") + IMG_GetError();
        return nullptr;
    }
    s = toRgba(std::move(s));
    if (!s) {
        if (error) *error = std::string("cannot convert image: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_shared<Texture>(std::move(s), std::move(name));
}

std::shared_ptr<Texture> Texture::fromSurface(const SDL_Surface& surface, std::string name) {
    // SDL's signature lacks const, but the conversion only reads the source. If it fails, the
    // constructor supplies the white pixel.
    SurfacePtr copy(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_RGBA32, 0));
    return std::make_shared<Texture>(std::move(copy), std::move(name));
}

std::shared_ptr<Texture> Texture::solid(int width, int height, Color color, std::string name) {
    if (width <= 0 || height <= 0) return nullptr;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    SDL_Color c = color.toSdl();
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return std::make_shared<Texture>(std::move(s), std::move(name));
}

std::shared_ptr<Texture> Texture::fromRgba(int width, int height, std::span<const std::uint8_t> rgba,
                                           std::string name) {
    // The factors are widened before multiplying, so large sizes do not overflow int. A 2x2
    // picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    auto t = std::make_shared<Texture>(std::move(s), std::move(name));
    t->updateRgba(rgba);
    return t;
}

bool Texture::opaque() const {
    if (opaqueRevision_ == revision_) return opaque_;
    opaque_ = true;
    surface();
    const auto* base = static_cast<const std::uint8_t*>(surface_->pixels);
    for (int y = 0; y < surface_->h && opaque_; ++y) {
        const std::uint8_t* row = base + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch);
        for (int x = 0; x < surface_->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque_ = false;
                break;
            }
    }
    opaqueRevision_ = revision_;
    return opaque_;
}

Color Texture::getPixel(int x, int y) const {
    const SDL_Surface& s = surface();
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) return Color::clear();
    const auto* p = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + x * 4;
    return Color::bytes(p[0], p[1], p[2], p[3]);
}

void Texture::setPixel(int x, int y, Color color) {
    SDL_Surface& s = surface();
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) return;
    auto* p = static_cast<std::uint8_t*>(s.pixels) + y * s.pitch + x * 4;
    p[0] = toByte(color.r);
    p[1] = toByte(color.g);
    p[2] = toByte(color.b);
    p[3] = toByte(color.a);
    markChanged();
}

bool Texture::updateRgba(std::span<const std::uint8_t> rgba) {
    surface();
    const size_t row = static_cast<size_t>(surface_->w) * 4;
    if (rgba.size() != row * static_cast<size_t>(surface_->h)) return false;
    auto* dst = static_cast<std::uint8_t*>(surface_->pixels);
    for (int y = 0; y < surface_->h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch),
                    rgba.data() + static_cast<size_t>(y) * row, row);
    markChanged();
    return true;
}

void Texture::replace(SurfacePtr surface) {
    SurfacePtr s = toRgba(std::move(surface));
    if (!s) return;
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
    surface_ = std::move(s);
    width_ = surface_->w;
    height_ = surface_->h;
    markChanged();
}

}  // namespace engine
