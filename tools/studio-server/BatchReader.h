#pragma once
// BatchReader: turns an analytics batch, as the SDK posts it, into the rows the EventStore keeps.
// A batch is a document {"events": [record, ...], ...}, a bare array of records, or JSON lines
// (one record per line). A record needs a text "id"; one without is counted as refused, never
// stored. The columns the console counts by come from the record: the day from its "time", the
// level from the "Action" of a level event, shots and stars from "Shots" and "Stars" of
// "Level Completed", the player from the batch's "player" or "installId" (else the session), an ad's kind and
// outcome from "kind" and "outcome" of "Ad Outcome".

#include <string>
#include <vector>

#include "EventStore.h"

namespace studio {

class BatchReader {
  public:
    struct Batch {
        bool ok = false;  // false: not a batch at all (the reason in `error`)
        std::string error;
        std::vector<EventRow> events;
        std::size_t refused = 0;  // records without an id, or not objects
    };

    /// `receivedDay` (YYYY-MM-DD) stands in for records whose time cannot be read.
    static Batch read(const std::string& body, const std::string& receivedDay);
};

}  // namespace studio
