#pragma once
// ZipArchive: reads a ZIP archive (libzip) from a file or from bytes in memory, under limits that
// make an archive from outside safe to open: a bounded number of entries, a bounded inflated size
// per entry and per archive (counted while inflating, so a header that lies does not help a zip
// bomb), and entry paths that stay inside the archive. Nothing is ever written to disk under an
// entry's name. Failures are answered with empty values and a reason; nothing is thrown.
//
//   std::string why;
//   auto zip = ZipArchive::openFile("demo.bundle", limits, &why);
//   if (zip) auto text = zip->read("manifest.json", &why);
//
// Not thread-safe; one archive per user.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Config;

/// What an archive from outside may cost to open.
struct ArchiveLimits {
    std::uint64_t maxEntries = 4096;
    std::uint64_t maxEntryBytes = 64ull << 20;   // inflated size of one entry
    std::uint64_t maxTotalBytes = 256ull << 20;  // inflated bytes read from one archive in all
    ImageSizeLimit maxImage;                     // the largest picture a texture asset may decode to
    // What one bundle's assets may take once decoded, all together: 4 bytes a pixel of every
    // picture and the samples of every sound (a small file can name a picture of 64 MiB).
    std::uint64_t maxDecodedBytes = 256ull << 20;

    /// The settings bundle_max_entries (1 to 2^20), bundle_max_entry_bytes and
    /// bundle_max_total_bytes and bundle_max_decoded_bytes (1 to 2^40); a value that is missing, not a whole
    /// number or out of its range keeps its default (with a log line); pictures are held to the same settings
    /// as pictures from the network, web_max_image_width and web_max_image_height (1 to 65535).
    static ArchiveLimits fromConfig(const Config& config);
};

/// Why a path inside an archive is refused, or empty when it is a plain relative path: not empty,
/// "/" between parts, no leading "/", no drive letter, no "\", no empty, "." or ".." part, no
/// control character. A trailing "/" (a folder entry) is allowed.
std::string entryPathProblem(std::string_view path);

class ZipArchive {
  public:
    /// Opens the archive and checks every entry's path, the entry count and duplicate names.
    /// Null, with the reason in `error`, when it cannot be used.
    static std::unique_ptr<ZipArchive> openFile(const std::filesystem::path& file,
                                                const ArchiveLimits& limits, std::string* error);
    /// The same for archive bytes in memory (kept by the archive).
    static std::unique_ptr<ZipArchive> openBytes(std::string bytes, const ArchiveLimits& limits,
                                                 std::string* error);

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    /// The file entries (folder entries left out), in archive order.
    const std::vector<std::string>& files() const { return files_; }
    bool contains(std::string_view path) const;
    /// The inflated contents of a file entry. Nothing, with the reason in `error`, when there is
    /// no such entry, it is encrypted, damaged (checksum, size), compressed in a way this build
    /// cannot read, or inflates past the limits.
    std::optional<std::string> read(std::string_view path, std::string* error);
    /// Inflated bytes handed out so far (counted against maxTotalBytes).
    std::uint64_t bytesRead() const { return bytesRead_; }

  private:
    struct Zip;
    ZipArchive(std::unique_ptr<Zip> zip, ArchiveLimits limits);
    static std::unique_ptr<ZipArchive> check(std::unique_ptr<ZipArchive> archive, std::string* error);

    std::unique_ptr<Zip> zip_;
    ArchiveLimits limits_;
    std::vector<std::string> files_;
    std::set<std::string, std::less<>> names_;
    std::uint64_t bytesRead_ = 0;
};

/// Writes a ZIP archive (libzip): entries in the order added, each stored or deflated, with one
/// fixed modification time so that the same inputs give the same bytes.
class ZipWriter {
  public:
    enum class Method { Store, Deflate };

    ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    /// Adds an entry under exactly this name (no path check: tests write hostile archives too).
    /// False, with the reason in `error`, when libzip refuses it.
    bool add(std::string name, std::string bytes, Method method = Method::Deflate,
             std::string* error = nullptr);
    /// The archive's bytes; empty, with the reason in `error`, when it cannot be finished. The
    /// writer is spent afterwards.
    std::string finish(std::string* error = nullptr);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
