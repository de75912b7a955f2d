#pragma once
// SqliteEventStore: the embedded EventStore, one SQLite file in WAL mode. One connection serves
// every thread in turn (SQLite writes one transaction at a time anyway); prepared statements are
// kept for reuse. A commit is synced to disk before it returns (synchronous=FULL), so an
// acknowledged batch survives the server being killed, or the machine losing power.

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "EventStore.h"

namespace studio {

class SqliteEventStore : public EventStore {
  public:
    /// Opens (or creates) the file; nothing, with the reason, when it cannot.
    static std::unique_ptr<SqliteEventStore> openFile(const std::filesystem::path& file, std::string* error);

    std::string backend() const override { return "sqlite"; }
    bool transact(const std::function<bool(SqlConnection&)>& work, std::string* error) override;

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

    explicit SqliteEventStore(Db db) : db_(std::move(db)) {}

    Db db_;
    std::mutex mutex_;                        // one transaction at a time on the connection
    std::map<std::string, Stmt> statements_;  // by their text; finalized before the connection closes
};

}  // namespace studio
