#include "engine/core/ProcessMemory.h"

#include <unistd.h>

#include <fstream>

namespace engine {

std::optional<std::uint64_t> residentMemoryBytes() {
    // /proc/self/statm: the total program size, then the resident set, both in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return std::nullopt;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident * static_cast<std::uint64_t>(page);
}

}  // namespace engine
