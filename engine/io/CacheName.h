#pragma once
// CacheName: the one check that a file name coming from outside (a catalogue entry, the last part
// of a downloaded address) may name a file directly inside a cache folder. Every cache file name
// goes through it before anything is read or written, so that nothing is ever written outside
// the cache folder whatever the outside text holds.
//
//   if (auto file = CacheName::resolve(iconFolder, name, &why)) files.writeBytes(*file, bytes);
//   else log.error("Refused the cache name ... : " + why);

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CacheName {
  public:
    /// Longest name accepted, in bytes: leaves room for the temporary name an atomic write puts
    /// beside the file (name + ".tmp-<pid>-<random>") within the file system's 255.
    static constexpr std::size_t kMaxLength = 200;

    /// Empty when the name may name a file directly inside a folder; otherwise why it may not:
    /// empty, longer than kMaxLength, "." or "..", holding a "/" or "\" (a path, not a name), or
    /// holding a NUL or another control character.
    static std::string problem(std::string_view name);
    static bool isSafe(std::string_view name) { return problem(name).empty(); }

    /// `folder / name` when the name is safe; otherwise nothing, with the reason in `why`.
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder,
                                                        std::string_view name, std::string* why = nullptr);

    /// The text after the last "/" of an address or path ("http://h/a/b.png" gives "b.png"); the
    /// whole text when it holds no "/". The result still has to pass the check above.
    static std::string lastSegment(std::string_view address);
};

}  // namespace engine
