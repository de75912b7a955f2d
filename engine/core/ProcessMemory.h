#pragma once
// The resident memory of this process, as the system counts it (the pages it holds in RAM).

#include <cstdint>
#include <optional>

namespace engine {

/// Bytes of this process resident in memory now; nullopt where the system does not tell.
std::optional<std::uint64_t> residentMemoryBytes();

}  // namespace engine
