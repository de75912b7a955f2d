#pragma once
// Writing a whole file so that readers see either the old content or the new, never a mix.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Writes the bytes to a temporary file beside `path`, flushes it to disk, renames it over `path`
/// and flushes the folder. On failure the old file is untouched, the temporary is removed, and
/// `error` (when given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

/// Removes the temporary files that writeFileAtomically leaves beside `path` when its process dies
/// during a save: only names of its own pattern (`<name>.tmp-<pid>-<number>`, regular files), and
/// only those whose process no longer runs or that are older than ten minutes (a save takes
/// milliseconds), so that a save under way in another process is left alone. Returns how many
/// were removed.
int removeStaleTemporaries(const std::filesystem::path& path);

/// The same for every file in `dir` and the folders below it (symlinks not followed), whatever
/// file it was a temporary of: the sweep of a folder that atomic writes go to, made once when its
/// owner starts. Returns how many were removed.
int removeStaleTemporariesBelow(const std::filesystem::path& dir);

/// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::filesystem::path& path, std::string& out);

}  // namespace engine
