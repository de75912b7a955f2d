#pragma once
// LoadRun: many clients posting analytics batches to a studio server at once for a while, each
// batch of fresh event ids, every post timed. The ids of acknowledged batches can be written to a
// file, so that a later check finds each of them in the database (after a hard kill, too).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EventStore.h"

namespace studio {

struct LoadOptions {
    std::string url;
    int clients = 200;
    double seconds = 30;
    int eventsPerBatch = 20;
    std::filesystem::path acknowledgedIds;  // one id per line, appended; empty: not written
    std::string apiKey = "LOADTESTCLIENTS00001";
};

class LoadRun {
  public:
    struct Result {
        std::int64_t posted = 0, acknowledged = 0, batches = 0, failedBatches = 0;
        double p50Ms = 0, p99Ms = 0, maxMs = 0;
    };
    static Result run(const LoadOptions& options);

    /// How many of the ids in `file` (one a line) the store holds, and how many the file names.
    static std::pair<std::int64_t, std::int64_t> verify(EventStore& store, const std::filesystem::path& file,
                                                        std::string* error);
};

}  // namespace studio
