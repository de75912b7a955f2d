#pragma once
// Which shared libraries a process maps: this one now (/proc/self/maps), or a program over its
// whole run, from the dynamic linker's own record of every object it loads (LD_DEBUG=files), at
// start and later through dlopen.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// The file names (no folder) of the shared objects mapped into this process now.
std::set<std::string> mappedLibraries();

struct LoadedRun {
    int code = -1;                 // exit code, -1 when it did not exit normally
    std::set<std::string> loaded;  // file names of every shared object it loaded
    std::string stderrText;        // what it wrote on standard error
};

/// Runs a program (no shell; standard output dropped, standard error kept) with the dynamic linker recording
/// what it loads into `recordDir`; `environment` ("NAME=value") is set over the inherited one.
LoadedRun runRecordingLoads(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& recordDir,
                            const std::vector<std::string>& environment = {});

/// The names among `files` that start with any of `prefixes`.
std::vector<std::string> withPrefix(const std::set<std::string>& files,
                                    const std::vector<std::string_view>& prefixes);

}  // namespace testing_support
