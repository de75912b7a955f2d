#pragma once
// SqliteEventStore: the embedded EventStore, one SQLite file in WAL mode. One connection serves
// every thread in turn (SQLite writes one transaction at a time anyway); prepared statements are
// kept for reuse. A commit is synced to disk before it returns (synchronous=FULL), so an
// acknowledged batch survives the server being killed, or the machine losing power.
//
// Batches that arrive while another is being written are committed together (group commit): one
// sync for all of them, each batch inside a savepoint of its own, so that each is still stored
// whole or not at all and a failing one fails alone. The first waiting thread writes the group;
// no thread of its own.

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "EventStore.h"

namespace studio {

class SqliteEventStore : public EventStore {
  public:
    /// Opens (or creates) the file; nothing, with the reason, when it cannot.
    static std::unique_ptr<SqliteEventStore> openFile(const std::filesystem::path& file, std::string* error);

    std::string backend() const override { return "sqlite"; }
    bool transact(const std::function<bool(SqlConnection&)>& work, std::string* error) override;
    IngestResult addEvents(const std::vector<EventRow>& events, const std::string& received) override;

  private:
    struct CloseDb {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct FinalizeStmt {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using Db = std::unique_ptr<sqlite3, CloseDb>;
    using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;
    class Connection;
    struct Pending {
        const std::vector<EventRow>* events;
        const std::string* received;
        IngestResult result;
        bool done = false;
    };
    void writeGroup(const std::vector<Pending*>& group);

    explicit SqliteEventStore(Db db) : db_(std::move(db)) {}

    Db db_;
    std::mutex mutex_;                        // one transaction at a time on the connection
    std::map<std::string, Stmt> statements_;  // by their text; finalized before the connection closes
    std::mutex groupMutex_;                   // the batches waiting and whether a group is being written
    std::condition_variable groupWritten_;
    std::vector<Pending*> waiting_;
    bool writing_ = false;
};

}  // namespace studio
