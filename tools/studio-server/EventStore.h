#pragma once
// EventStore: where the studio server keeps analytics events and feedback posts. One interface,
// two backends (SqliteEventStore, PostgresEventStore) with the same schema and the same queries.
// The schema carries a version number; open() brings an older database up to date one migration
// at a time, each in its own transaction. Every batch is written in one transaction and is
// idempotent by event id: an event posted twice is stored once. Every input reaches the database
// as a bound parameter. Safe to use from the server's worker threads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace studio {

/// One value bound to a statement's parameter (`?` in the text of a statement).
struct SqlValue {
    enum class Kind { Null, Integer, Text } kind = Kind::Null;
    std::int64_t integer = 0;
    std::string text;

    SqlValue() = default;
    SqlValue(std::int64_t i) : kind(Kind::Integer), integer(i) {}
    SqlValue(int i) : kind(Kind::Integer), integer(i) {}
    SqlValue(std::string t) : kind(Kind::Text), text(std::move(t)) {}
    SqlValue(const char* t) : kind(Kind::Text), text(t) {}
    template <class T>
    static SqlValue from(const std::optional<T>& v) {
        return v ? SqlValue(*v) : SqlValue();
    }
};

/// A result row: each column as text, or nothing for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

/// One open connection inside a transaction, handed to the work of EventStore::transact.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    /// Runs a statement; `changed` receives the rows it inserted, updated or deleted.
    virtual bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::int64_t* changed,
                      std::string* error) = 0;
    virtual bool query(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>& rows,
                       std::string* error) = 0;
};

/// One analytics record as it is stored: the columns the console counts by, and the record itself.
struct EventRow {
    std::string id;
    std::string time;  // as the client wrote it (ISO 8601, UTC)
    std::string day;   // YYYY-MM-DD of `time`
    std::string session;
    std::string player;
    std::string type;  // "event", "timedEnd", "error"
    std::string name;
    std::optional<std::int64_t> level, shots, stars;
    std::optional<std::string> adKind, adOutcome;
    std::string record;  // the record as received, compact JSON
};

struct FeedbackRow {
    std::string id;
    std::string received;
    std::string message;
    std::string mail;
    std::string fields;  // the form's other fields, compact JSON object
};

struct IngestResult {
    bool ok = false;
    std::size_t fresh = 0;  // events not stored before
    std::string error;
};

class EventStore {
  public:
    /// The schema this code writes; open() migrates older databases up to it.
    static constexpr int kSchemaVersion = 2;

    virtual ~EventStore() = default;

    /// SQLite in `dataDir`/studio.sqlite, or PostgreSQL when `database` is a postgresql:// or
    /// postgres:// address. Nothing (with the reason) when it cannot be opened or migrated.
    static std::unique_ptr<EventStore> open(const std::string& database, const std::filesystem::path& dataDir,
                                            std::string* error);

    /// "sqlite" or "postgresql".
    virtual std::string backend() const = 0;
    /// Runs `work` in one transaction, committed when it returns true and rolled back otherwise.
    virtual bool transact(const std::function<bool(SqlConnection&)>& work, std::string* error) = 0;

    /// The version the database is at (0 for an empty one).
    int schemaVersion(std::string* error = nullptr);
    /// Brings the schema up to `target` (kSchemaVersion unless a test stops on the way), one
    /// migration per transaction.
    bool migrate(std::string* error, int target = kSchemaVersion);
    /// Stores a batch in one transaction; events already stored are left as they are.
    virtual IngestResult addEvents(const std::vector<EventRow>& events, const std::string& received);
    /// Stores a feedback post; `fresh` is false when one with that id is already stored.
    bool addFeedback(const FeedbackRow& row, bool* fresh, std::string* error);
    /// Runs one query in a transaction of its own.
    bool query(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>& rows,
               std::string* error);
    /// Events stored (for the load figures and the tests).
    std::int64_t countEvents(std::string* error = nullptr);

  protected:
    /// The inserts of one batch on an open connection; `fresh` counts the events new to the store.
    static bool insertEvents(SqlConnection& c, const std::vector<EventRow>& events,
                             const std::string& received, std::size_t& fresh, std::string* error);
};

}  // namespace studio
