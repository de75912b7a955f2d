#pragma once
// InboxImport: loads an inbox folder of the file-based server (analytics/*.json, *.jsonl and
// feedback/*.json) into an EventStore. Run again over the same inbox it stores nothing twice:
// events by their ids, feedback posts by an id made from their file's name.

#include <filesystem>
#include <string>

#include "EventStore.h"

namespace studio {

class InboxImport {
  public:
    struct Result {
        bool ok = false;
        std::size_t files = 0, events = 0, newEvents = 0, feedback = 0, newFeedback = 0, skipped = 0;
        std::string error;
    };

    /// Skipped files (unreadable, not a batch, a feedback file without a message) are told on
    /// `log`, one line each, and counted; a database failure stops the import.
    static Result run(EventStore& store, const std::filesystem::path& inbox, std::ostream& log);
};

}  // namespace studio
