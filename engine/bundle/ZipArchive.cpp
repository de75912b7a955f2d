#include "engine/bundle/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <deque>

#include "engine/core/Config.h"

namespace engine {

namespace {

// One modification time for every written entry (2020-01-01 00:00 UTC): the same inputs give the
// same archive bytes.
constexpr time_t kFixedTime = 1577836800;

std::string libzipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

/// The reason an archive does not open, in words a bundle author can act on.
std::string openProblem(int code) {
    switch (code) {
        case ZIP_ER_NOZIP:
            return "not a ZIP archive (or cut short)";
        case ZIP_ER_INCONS:
            return "the archive is damaged or cut short";
        case ZIP_ER_NOENT:
            return "no such file";
        case ZIP_ER_EXISTS:  // found by libzip's own consistency check when it opens
            return "an entry name appears twice in the archive";
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
            return "cannot read it (" + libzipError(code) + ")";
        default:
            return libzipError(code);
    }
}

void setError(std::string* error, std::string why) {
    if (error) *error = std::move(why);
}

std::uint64_t rangedSetting(const Config& config, const char* key, std::uint64_t def, long long max) {
    return static_cast<std::uint64_t>(config.getInt(key, static_cast<long long>(def), 1, max));
}

}  // namespace

struct ZipArchive::Zip {
    std::string bytes;  // archive bytes for archives opened from memory; libzip reads from here
    zip_t* archive = nullptr;
    ~Zip() {
        if (archive) zip_discard(archive);
    }
};

ArchiveLimits ArchiveLimits::fromConfig(const Config& config) {
    ArchiveLimits d;
    ArchiveLimits l;
    l.maxEntries = rangedSetting(config, "bundle_max_entries", d.maxEntries, 1LL << 20);
    l.maxEntryBytes = rangedSetting(config, "bundle_max_entry_bytes", d.maxEntryBytes, 1LL << 40);
    l.maxTotalBytes = rangedSetting(config, "bundle_max_total_bytes", d.maxTotalBytes, 1LL << 40);
    l.maxDecodedBytes = rangedSetting(config, "bundle_max_decoded_bytes", d.maxDecodedBytes, 1LL << 40);
    l.maxImage.maxWidth =
        static_cast<std::uint32_t>(rangedSetting(config, "web_max_image_width", d.maxImage.maxWidth, 65535));
    l.maxImage.maxHeight = static_cast<std::uint32_t>(
        rangedSetting(config, "web_max_image_height", d.maxImage.maxHeight, 65535));
    return l;
}

std::string entryPathProblem(std::string_view path) {
    if (path.empty()) return "an entry has an empty name";
    const std::string quoted = "'" + std::string(path) + "'";
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return "the entry name " + quoted + " holds a control character";
    if (path.front() == '/') return "the entry " + quoted + " is an absolute path";
    if (path.find('\\') != std::string_view::npos) return "the entry " + quoted + " uses '\\' in its path";
    if (path.size() >= 2 && path[1] == ':') return "the entry " + quoted + " starts with a drive letter";
    std::string_view rest = path;
    if (rest.back() == '/') rest.remove_suffix(1);  // a folder entry
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part.empty()) return "the entry " + quoted + " has an empty part in its path";
        if (part == "..") return "the entry " + quoted + " leaves the archive";
        if (part == ".") return "the entry " + quoted + " has a '.' part in its path";
        start = end + 1;
    }
    return {};
}

ZipArchive::ZipArchive(std::unique_ptr<Zip> zip, ArchiveLimits limits)
    : zip_(std::move(zip)), limits_(limits) {}

ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::filesystem::path& file,
                                                 const ArchiveLimits& limits, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        setError(error, "no such file");
        return nullptr;
    }
    int code = 0;
    auto zip = std::make_unique<Zip>();
    zip->archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip->archive) {
        setError(error, openProblem(code));
        return nullptr;
    }
    return check(std::unique_ptr<ZipArchive>(new ZipArchive(std::move(zip), limits)), error);
}

std::unique_ptr<ZipArchive> ZipArchive::openBytes(std::string bytes, const ArchiveLimits& limits,
                                                  std::string* error) {
    if (bytes.empty()) {  // libzip would take it for an empty archive
        setError(error, openProblem(ZIP_ER_NOZIP));
        return nullptr;
    }
    auto zip = std::make_unique<Zip>();
    zip->bytes = std::move(bytes);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(zip->bytes.data(), zip->bytes.size(), 0, &e);
    if (source) {
        zip->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e);
        if (!zip->archive) zip_source_free(source);  // on success the archive owns it
    }
    if (!zip->archive) {
        setError(error, openProblem(zip_error_code_zip(&e)));
        zip_error_fini(&e);
        return nullptr;
    }
    zip_error_fini(&e);
    return check(std::unique_ptr<ZipArchive>(new ZipArchive(std::move(zip), limits)), error);
}

std::unique_ptr<ZipArchive> ZipArchive::check(std::unique_ptr<ZipArchive> a, std::string* error) {
    zip_int64_t count = zip_get_num_entries(a->zip_->archive, 0);
    if (count < 0) {
        setError(error, "the archive is damaged");
        return nullptr;
    }
    if (static_cast<std::uint64_t>(count) > a->limits_.maxEntries) {
        setError(error, "the archive has " + std::to_string(count) + " entries, more than the " +
                            std::to_string(a->limits_.maxEntries) + " allowed");
        return nullptr;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(a->zip_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            setError(error, "the archive is damaged (entry " + std::to_string(i) + " has no name)");
            return nullptr;
        }
        std::string name = raw;
        if (std::string why = entryPathProblem(name); !why.empty()) {
            setError(error, why);
            return nullptr;
        }
        if (name.back() == '/') continue;
        if (!a->names_.insert(name).second) {
            setError(error, "the entry '" + name + "' appears twice");
            return nullptr;
        }
        a->files_.push_back(std::move(name));
    }
    return a;
}

bool ZipArchive::contains(std::string_view path) const {
    return names_.find(path) != names_.end();
}

std::optional<std::string> ZipArchive::read(std::string_view path, std::string* error) {
    const std::string name(path);
    const std::string quoted = "'" + name + "'";
    if (!contains(path)) {
        setError(error, "the archive holds no file " + quoted);
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_->archive, name.c_str(), 0, &st) != 0) {
        setError(error, "cannot read the entry " + quoted + ": " + zip_strerror(zip_->archive));
        return std::nullopt;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        setError(error, "the entry " + quoted + " is encrypted");
        return std::nullopt;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        setError(error, "the entry " + quoted + " uses a compression method this build cannot read");
        return std::nullopt;
    }
    const std::uint64_t left = limits_.maxTotalBytes - std::min(limits_.maxTotalBytes, bytesRead_);
    const std::uint64_t cap = std::min(limits_.maxEntryBytes, left);
    auto overLimit = [&] {
        if (cap == limits_.maxEntryBytes)
            return "the entry " + quoted + " inflates past " + std::to_string(limits_.maxEntryBytes) +
                   " bytes";
        return "the archive inflates past " + std::to_string(limits_.maxTotalBytes) + " bytes in all";
    };
    // The declared size is checked first (cheap), the real one while inflating (headers may lie).
    if ((st.valid & ZIP_STAT_SIZE) && st.size > cap) {
        setError(error, overLimit());
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(zip_->archive, name.c_str(), 0),
                                                           zip_fclose);
    if (!file) {
        setError(error, "cannot read the entry " + quoted + ": " + zip_strerror(zip_->archive));
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(std::min<std::uint64_t>((st.valid & ZIP_STAT_SIZE) ? st.size : 0, cap)));
    char buffer[64 * 1024];
    while (true) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            setError(error, "the entry " + quoted + " is damaged: " + zip_file_strerror(file.get()));
            return std::nullopt;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::uint64_t>(n) > cap) {
            setError(error, overLimit());
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    if ((st.valid & ZIP_STAT_SIZE) && out.size() != st.size) {
        setError(error, "the entry " + quoted + " is damaged (its size does not match its header)");
        return std::nullopt;
    }
    bytesRead_ += out.size();
    return out;
}

// Writing ----------------------------------------------------------------------------------------

struct ZipWriter::State {
    zip_source_t* target = nullptr;  // the in-memory archive
    zip_t* archive = nullptr;
    std::deque<std::string> contents;  // entries' bytes; libzip reads them when the archive closes
    ~State() {
        if (archive) zip_discard(archive);
        if (target) zip_source_free(target);
    }
};

ZipWriter::ZipWriter() : state_(std::make_unique<State>()) {
    zip_error_t e;
    zip_error_init(&e);
    state_->target = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (state_->target) {
        zip_source_keep(state_->target);  // survives the archive's close, which writes into it
        state_->archive = zip_open_from_source(state_->target, ZIP_TRUNCATE, &e);
    }
    zip_error_fini(&e);
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::add(std::string name, std::string bytes, Method method, std::string* error) {
    if (!state_ || !state_->archive) {
        setError(error, "the archive cannot be written");
        return false;
    }
    const std::string& data = state_->contents.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(state_->archive, data.data(), data.size(), 0);
    if (!source) {
        setError(error, zip_strerror(state_->archive));
        return false;
    }
    zip_int64_t index = zip_file_add(state_->archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        setError(error, "cannot add '" + name + "': " + zip_strerror(state_->archive));
        return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(state_->archive, i, method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(state_->archive, i, kFixedTime, 0);
    return true;
}

std::string ZipWriter::finish(std::string* error) {
    if (!state_ || !state_->archive) {
        setError(error, "the archive cannot be written");
        return {};
    }
    if (zip_close(state_->archive) != 0) {
        setError(error, std::string("cannot finish the archive: ") + zip_strerror(state_->archive));
        state_.reset();
        return {};
    }
    state_->archive = nullptr;
    std::string out;
    zip_source_t* src = state_->target;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
        out.resize(static_cast<size_t>(st.size));
        zip_int64_t n = zip_source_read(src, out.data(), st.size);
        zip_source_close(src);
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) out.clear();
    }
    if (out.empty()) setError(error, "cannot read the finished archive back");
    state_.reset();
    return out;
}

}  // namespace engine
