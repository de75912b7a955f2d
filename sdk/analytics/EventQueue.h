#pragma once
// EventQueue: the analytics SDK's durable queue, one JSON object per line in a file of the data
// folder. Every append is written into the file before it returns, so an event survives a kill
// right after it; its fsync (which makes it survive a loss of power too) goes to the engine's
// writer thread when one is given, else it is done before the append returns. A batch leaves the
// queue only when the uploader says it arrived. The queue
// holds at most `limit` events: past that the oldest go first, and how many went is counted. A
// damaged line (a torn last line after a kill, bytes that are no event) is skipped with a log line
// when the file is read, never a crash. Main thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace engine {
class DurableWriter;
class Log;
}  // namespace engine

namespace sdk::analytics {

class EventQueue {
  public:
    /// One queued record: its id (the record's "id") and its line as written.
    struct Entry {
        std::string id;
        std::string line;
    };

    /// Without a writer every append is fsynced before it returns.
    EventQueue(std::filesystem::path file, std::size_t limit, engine::Log& log,
               engine::DurableWriter* writer = nullptr);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    /// Reads what earlier runs left in the file (skipping damaged lines, dropping the oldest
    /// beyond the limit) and writes the file back cleanly when anything was skipped or dropped.
    void load();
    /// Appends a record (an object with a text "id"); false, with a log line, when it could not
    /// be made durable (it is then kept in memory for this run).
    bool append(const nlohmann::json& record);
    /// The first `n` records, oldest first.
    std::vector<Entry> front(std::size_t n) const;
    /// Removes the records with these ids (those a batch carried) and rewrites the file.
    bool remove(const std::set<std::string>& ids);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    /// Records dropped for the limit that no uploaded batch has reported yet.
    std::uint64_t dropped() const { return dropped_; }
    /// A batch that reported `n` drops arrived: they are no longer counted.
    void forgetDropped(std::uint64_t n) { dropped_ -= std::min(n, dropped_); }
    const std::filesystem::path& file() const { return file_; }

  private:
    bool openForAppend();
    void closeFile();
    bool rewrite();
    void enforceLimit();

    std::filesystem::path file_;
    std::size_t limit_;
    engine::Log& log_;
    engine::DurableWriter* writer_ = nullptr;  // not owned: the engine's
    std::deque<Entry> entries_;
    std::uint64_t dropped_ = 0;
    std::size_t staleLines_ = 0;  // lines still in the file for records dropped from memory
    int fd_ = -1;
};

}  // namespace sdk::analytics
