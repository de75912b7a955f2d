/*
 * Runs statements on one SQLite handle, one transaction at a time: transact holds mutex_ from
 * BEGIN to COMMIT or ROLLBACK, and the Connection it gives to the work draws prepared statements
 * from a cache in the store, keyed by SQL text. addEvents queues its batch in waiting_; one of the
 * calling threads writes the batches queued so far in a single transaction through writeGroup,
 * while the others sleep until theirs is done. groupMutex_ guards the queue and is let go before
 * mutex_ is taken.
 */
#include "SqliteEventStore.h"

namespace studio {

class SqliteEventStore::Connection : public SqlConnection {
  public:
    explicit Connection(SqliteEventStore& store) : store_(store) {}

    bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::int64_t* changed,
              std::string* error) override {
        sqlite3_stmt* s = prepare(sql, params, error);
        if (!s) return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return fail(error);
        // SQLite reports the count of the latest INSERT, UPDATE or DELETE, so after another kind
        // of statement the number is a leftover one.
        if (changed) *changed = sqlite3_changes64(store_.db_.get());
        return true;
    }

    bool query(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>& rows,
               std::string* error) override {
        sqlite3_stmt* s = prepare(sql, params, error);
        if (!s) return false;
        int rc;
        const int columns = sqlite3_column_count(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            SqlRow row;
            for (int i = 0; i < columns; ++i) {
                if (sqlite3_column_type(s, i) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    // column_text has to come first: it may convert the value to text, and
                    // column_bytes then gives the length of that text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
                }
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return fail(error);
        return true;
    }

  private:
    bool fail(std::string* error) {
        if (error) *error = sqlite3_errmsg(store_.db_.get());
        return false;
    }

    // Returns a statement bound and ready to step, which the cache keeps owning. The same SQL
    // gives the same statement again, so a new use resets the one before.
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<SqlValue>& params, std::string* error) {
        auto& cached = store_.statements_[sql];
        if (!cached) {
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(store_.db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw,
                                   nullptr) != SQLITE_OK) {
                store_.statements_.erase(sql);
                fail(error);
                return nullptr;
            }
            cached.reset(raw);
        }
        sqlite3_stmt* s = cached.get();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        // SQLite would silently read an unbound placeholder as NULL, so a count that differs is
        // made an error here.
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(s)) {
            if (error) *error = "a statement got the wrong number of parameters";
            return nullptr;
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            const SqlValue& v = params[i];
            int rc = SQLITE_OK;
            switch (v.kind) {
                case SqlValue::Kind::Null:
                    rc = sqlite3_bind_null(s, at);
                    break;
                case SqlValue::Kind::Integer:
                    rc = sqlite3_bind_int64(s, at, v.integer);
                    break;
                case SqlValue::Kind::Text:
                    // SQLITE_TRANSIENT makes SQLite copy the text, since the cached statement
                    // outlives the caller's params.
                    rc = sqlite3_bind_text(s, at, v.text.data(), static_cast<int>(v.text.size()),
                                           SQLITE_TRANSIENT);
                    break;
            }
            if (rc != SQLITE_OK) {
                fail(error);
                return nullptr;
            }
        }
        return s;
    }

    SqliteEventStore& store_;
};

std::unique_ptr<SqliteEventStore> SqliteEventStore::openFile(const std::filesystem::path& file,
                                                             std::string* error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // sqlite3_open_v2 usually sets a handle even when it fails, so db takes it before rc is looked
    // at; raw is null when there was no memory for one.
    Db db(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = "cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 10000);  // another process (an import) may hold the write lock
    // The journal mode stays with the file, but synchronous and foreign_keys belong to the
    // connection and have to be set at each open. With FULL a commit is synced to disk before it
    // returns.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        char* message = nullptr;
        if (sqlite3_exec(db.get(), pragma, nullptr, nullptr, &message) != SQLITE_OK) {
            if (error)
                *error =
                    std::string(pragma) + " failed on " + file.string() + ": " + (message ? message : "");
            sqlite3_free(message);
            return nullptr;
        }
    }
    return std::unique_ptr<SqliteEventStore>(new SqliteEventStore(std::move(db)));
}

bool SqliteEventStore::transact(const std::function<bool(SqlConnection&)>& work, std::string* error) {
    std::lock_guard lock(mutex_);
    auto run = [&](const char* sql) {
        char* message = nullptr;
        const bool ok = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok && error) *error = message ? message : sqlite3_errmsg(db_.get());
        sqlite3_free(message);
        return ok;
    };
    // IMMEDIATE takes the write lock at once: a writer in another process makes this wait (busy
    // time-out) instead of failing half-way.
    if (!run("BEGIN IMMEDIATE")) return false;
    Connection c(*this);
    bool ok = false;
    try {
        ok = work(c);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        ok = false;
    }
    // Statements are reset so that none holds a read of the database past the transaction.
    for (auto& [sql, s] : statements_) sqlite3_reset(s.get());
    if (ok && run("COMMIT")) return true;
    std::string ignored;
    char* message = nullptr;
    // Also reached when COMMIT fails. The message from here is dropped, so that error keeps the
    // first reason.
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, &message);
    sqlite3_free(message);
    return false;
}

IngestResult SqliteEventStore::addEvents(const std::vector<EventRow>& events, const std::string& received) {
    // mine lives on this thread's stack while another thread may write its result through the
    // pointer; that holds because the call does not return until done is set.
    Pending mine{&events, &received, {}, false};
    std::unique_lock lock(groupMutex_);
    waiting_.push_back(&mine);
    while (!mine.done) {
        if (writing_) {
            groupWritten_.wait(lock);
            continue;
        }
        // Nobody writes: this thread writes every batch waiting now, its own among them.
        writing_ = true;
        std::vector<Pending*> group;
        group.swap(waiting_);
        // With the lock free, new batches can queue during the write and form the next group. If B
        // and C arrive while A writes, whichever wakes first writes both in one transaction.
        lock.unlock();
        writeGroup(group);
        lock.lock();
        // writing_ and done change under one hold of the lock, so a thread that finds nobody
        // writing and its own batch not done is sure to be in waiting_.
        writing_ = false;
        for (Pending* p : group) p->done = true;
        groupWritten_.notify_all();
    }
    return mine.result;
}

void SqliteEventStore::writeGroup(const std::vector<Pending*>& group) {
    std::string error;
    const bool committed = transact(
        [&](SqlConnection& c) {
            for (Pending* p : group) {
                std::string why;
                // The savepoint lets one bad batch be undone while the others of the group stay.
                if (!c.exec("SAVEPOINT batch", {}, nullptr, &why)) {
                    error = why;
                    return false;
                }
                std::size_t fresh = 0;
                if (insertEvents(c, *p->events, *p->received, fresh, &why)) {
                    p->result.fresh = fresh;
                    p->result.ok = true;
                    if (!c.exec("RELEASE batch", {}, nullptr, &why)) {
                        error = why;
                        return false;
                    }
                } else {
                    p->result.error = why;
                    std::string ignored;
                    // ROLLBACK TO undoes the batch but leaves the savepoint open; RELEASE then
                    // removes it.
                    if (!c.exec("ROLLBACK TO batch", {}, nullptr, &ignored) ||
                        !c.exec("RELEASE batch", {}, nullptr, &ignored)) {
                        error = why;
                        return false;
                    }
                }
            }
            return true;
        },
        &error);
    if (committed) return;
    // Nothing of the group was kept.
    for (Pending* p : group) {
        // Batches marked ok in the loop are set back, as their rows went with the transaction. If
        // the second of three batches failed by itself and COMMIT then fails, the second keeps its
        // own error and the other two get the transaction's.
        p->result.ok = false;
        p->result.fresh = 0;
        if (p->result.error.empty()) p->result.error = error;
    }
}

}  // namespace studio
