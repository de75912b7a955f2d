/*
 * Runs a unit of work as one PostgreSQL transaction on a pooled connection. transact borrows a
 * connection with take, wraps it in a Connection that the work sends its statements through, ends
 * with COMMIT or ROLLBACK and hands the connection back with give. mutex_ guards the idle list and
 * the count of open connections; a thread that finds the pool used up sleeps on returned_ until a
 * connection comes back or a failed attempt frees its place.
 */
#include "PostgresEventStore.h"

namespace studio {

namespace {

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

}  // namespace

// Copies the text while quote holds the mark it is inside of, or 0: a = ? AND b = '?' becomes a =
// $1 AND b = '?'. A doubled quote inside a literal closes it and at once reopens it, so it needs
// no case of its own.
std::string PostgresEventStore::numberPlaceholders(const std::string& sql) {
    std::string out;
    int n = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out.push_back(c);
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '?') {
            out += "$" + std::to_string(++n);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

class PostgresEventStore::Connection : public SqlConnection {
  public:
    explicit Connection(PGconn* c) : c_(c) {}

    bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::int64_t* changed,
              std::string* error) override {
        Result r = run(sql, params);
        if (!ok(r.get(), error)) return false;
        if (changed) {
            // PQcmdTuples gives the count as text, and an empty string for commands such as BEGIN;
            // stoll would throw on that.
            const char* n = PQcmdTuples(r.get());
            *changed = n && *n ? std::stoll(n) : 0;
        }
        return true;
    }

    bool query(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>& rows,
               std::string* error) override {
        Result r = run(sql, params);
        if (!ok(r.get(), error)) return false;
        const int n = PQntuples(r.get()), columns = PQnfields(r.get());
        for (int i = 0; i < n; ++i) {
            SqlRow row;
            for (int j = 0; j < columns; ++j) {
                if (PQgetisnull(r.get(), i, j))
                    row.emplace_back();
                else
                    row.emplace_back(std::string(PQgetvalue(r.get(), i, j),
                                                 static_cast<std::size_t>(PQgetlength(r.get(), i, j))));
            }
            rows.push_back(std::move(row));
        }
        return true;
    }

  private:
    Result run(const std::string& sql, const std::vector<SqlValue>& params) {
        // texts owns the strings that values points into, so it must live until PQexecParams
        // returns. A pointer left null is sent as SQL NULL, which keeps it apart from an empty
        // text.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i].kind == SqlValue::Kind::Null) continue;
            texts[i] = params[i].kind == SqlValue::Kind::Integer ? std::to_string(params[i].integer)
                                                                 : params[i].text;
            values[i] = texts[i].c_str();
        }
        // No types are given, so the server infers them from the statement; the final 0 asks for
        // results as text, which query relies on.
        return Result(PQexecParams(c_, numberPlaceholders(sql).c_str(), static_cast<int>(params.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0));
    }

    bool ok(PGresult* r, std::string* error) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
        if (error) *error = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
        while (error && !error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
        return false;
    }

    PGconn* c_;
};

std::unique_ptr<PostgresEventStore> PostgresEventStore::connect(const std::string& address,
                                                                std::string* error) {
    std::unique_ptr<PostgresEventStore> store(new PostgresEventStore(address));
    Conn first = store->take(error);
    if (!first) return nullptr;
    store->give(std::move(first));
    return store;
}

PostgresEventStore::Conn PostgresEventStore::take(std::string* error) {
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || open_ < kPoolSize; });
        if (!idle_.empty()) {
            Conn c = std::move(idle_.back());
            idle_.pop_back();
            if (PQstatus(c.get()) == CONNECTION_OK) return c;
            PQreset(c.get());  // the server went away and came back: try once more
            if (PQstatus(c.get()) == CONNECTION_OK) return c;
            // The reset failed too: the place is given up here and claimed again below for a new
            // connection, and c closes the old one on leaving the block.
            --open_;
        }
        // The place is claimed under the lock but the connecting happens after it, so a slow
        // connect does not hold up other threads.
        ++open_;
    }
    Conn c(PQconnectdb(address_.c_str()));
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        if (error)
            *error =
                "cannot connect to PostgreSQL: " + std::string(c ? PQerrorMessage(c.get()) : "out of memory");
        while (error && !error->empty() && error->back() == '\n') error->pop_back();
        std::lock_guard lock(mutex_);
        // Without this, eight failed connects would leave open_ at kPoolSize with nothing idle,
        // and take would wait for good.
        --open_;
        returned_.notify_one();
        return nullptr;
    }
    // Notices (such as "relation already exists, skipping") are not errors: keep them off stderr.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    return c;
}

void PostgresEventStore::give(Conn c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
    returned_.notify_one();
}

bool PostgresEventStore::transact(const std::function<bool(SqlConnection&)>& work, std::string* error) {
    Conn c = take(error);
    if (!c) return false;
    Connection conn(c.get());
    bool done = conn.exec("BEGIN", {}, nullptr, error);
    if (done) {
        try {
            done = work(conn);
        } catch (const std::exception& e) {
            if (error) *error = e.what();
            done = false;
        }
        if (done) {
            done = conn.exec("COMMIT", {}, nullptr, error);
        } else {
            // The rollback's own error goes elsewhere, so that the caller still sees why the work
            // failed.
            std::string ignored;
            conn.exec("ROLLBACK", {}, nullptr, &ignored);
        }
    }
    give(std::move(c));
    return done;
}

}  // namespace studio
