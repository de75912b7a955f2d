/*
 * Loads a folder of saved analytics batches and feedback posts into the store. The analytics files
 * go first, then the feedback files, each folder in name order. Every candidate file gets a
 * received time, taken from its name or its change time, unless a feedback post states its own. A
 * bad file is logged, counted and passed over, while a store failure ends the run at once with the
 * counts reached so far.
 */
#include "InboxImport.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "BatchReader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/TimeText.h"

namespace studio {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// Files of a folder in name order (the server named them by time and sequence).
std::vector<fs::path> filesOf(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec, so the loop never starts and the list
    // is empty; an inbox with only one of the two folders still imports.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

/// When the server received a file: the milliseconds its name starts with, else its change time.
std::string receivedTime(const fs::path& file) {
    const std::string stem = file.stem().string();
    std::size_t digits = 0;
    while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
    // A stem such as "1700000000000-3" has 13 leading digits and is read as milliseconds since
    // 1970, in November 2023. A date-like "20240131" has only 8 and falls through to the change
    // time. The upper bound also keeps stoll within range.
    if (digits >= 10 && digits <= 15)
        return engine::formatIso8601Utc(
            engine::WallClock::time_point(std::chrono::milliseconds(std::stoll(stem.substr(0, digits)))),
            true);
    std::error_code ec;
    const auto t = fs::last_write_time(file, ec);
    if (ec) return engine::formatIso8601Utc(engine::WallClock::now(), true);
    // The file clock's distance from now, moved onto the wall clock.
    const auto age = fs::file_time_type::clock::now() - t;
    return engine::formatIso8601Utc(
        engine::WallClock::now() - std::chrono::duration_cast<engine::WallClock::duration>(age), true);
}

}  // namespace

InboxImport::Result InboxImport::run(EventStore& store, const fs::path& inbox, std::ostream& log) {
    Result result;
    std::error_code ec;
    if (!fs::is_directory(inbox, ec)) {
        result.error = "no inbox folder at " + inbox.string();
        return result;
    }
    for (const fs::path& file : filesOf(inbox / "analytics")) {
        const std::string ext = file.extension().string();
        if (ext != ".json" && ext != ".jsonl") continue;
        ++result.files;
        std::string text;
        const std::string received = receivedTime(file);
        if (!engine::readFile(file, text)) {
            log << "import: cannot read " << file.string() << "; skipped\n";
            ++result.skipped;
            continue;
        }
        // The first ten characters of the ISO time are its date, as in "2023-11-14".
        const BatchReader::Batch batch = BatchReader::read(text, received.substr(0, 10));
        if (!batch.ok) {
            log << "import: " << file.string() << " is not a batch (" << batch.error << "); skipped\n";
            ++result.skipped;
            continue;
        }
        // `ok` is still false here, so an early return reports failure without setting it.
        const IngestResult stored = store.addEvents(batch.events, received);
        if (!stored.ok) {
            result.error = "cannot store " + file.string() + ": " + stored.error;
            return result;
        }
        result.events += batch.events.size();
        result.newEvents += stored.fresh;
    }
    for (const fs::path& file : filesOf(inbox / "feedback")) {
        if (file.extension() != ".json") continue;
        ++result.files;
        std::string text;
        // With exceptions off, malformed text gives a discarded value and an unreadable file gives
        // null; neither is an object, so the one check below catches both.
        const json doc = engine::readFile(file, text) ? json::parse(text, nullptr, false) : json();
        // `contains` must come before the index: `doc` is const, and indexing a const object by a
        // missing key is undefined.
        if (!doc.is_object() || !doc.contains("message") || !doc["message"].is_string()) {
            log << "import: " << file.string() << " is not a feedback post; skipped\n";
            ++result.skipped;
            continue;
        }
        FeedbackRow row;
        row.id = "inbox-" + file.stem().string();
        row.received = doc.contains("received") && doc["received"].is_string()
                           ? doc["received"].get<std::string>()
                           : receivedTime(file);
        row.message = doc["message"].get<std::string>();
        row.mail = doc.contains("mail") && doc["mail"].is_string() ? doc["mail"].get<std::string>() : "";
        // Kept as JSON text; absent or non-object fields become an empty object.
        row.fields = doc.contains("fields") && doc["fields"].is_object() ? doc["fields"].dump() : "{}";
        bool fresh = false;
        std::string why;
        if (!store.addFeedback(row, &fresh, &why)) {
            result.error = "cannot store " + file.string() + ": " + why;
            return result;
        }
        // Counts posts already stored too; only `newFeedback` tells how many this run added.
        ++result.feedback;
        if (fresh) ++result.newFeedback;
    }
    result.ok = true;
    return result;
}

}  // namespace studio
