/*
 * Holds what the two database backends share: choosing and opening one, bringing its schema up to
 * date, and the statements that store and read rows. All of it goes through the virtual
 * transact(), so a backend supplies the connection and the transaction while the SQL stands here
 * once. open() hands out a store only after migrate() has succeeded, so the other methods can
 * count on the tables being there. Failures come back as a return value with the reason in
 * `error`, and the inserts skip ids that are already stored.
 */
#include "EventStore.h"

#include "PostgresEventStore.h"
#include "SqliteEventStore.h"

namespace studio {

namespace {

// Each migration, in order: migration N brings the schema from version N-1 to N. The text is the
// same for both backends (types and clauses that SQLite and PostgreSQL read alike).
const std::vector<std::vector<std::string>>& migrations() {
    // Entry 0 is migration 1, and the list's length is the newest version migrate() can reach. A
    // database that has recorded a version does not run that entry again, so a schema change
    // belongs in a new entry at the end, with kSchemaVersion raised to match; editing an old entry
    // would reach new databases only.
    static const std::vector<std::vector<std::string>> all = {
        {
            "CREATE TABLE events ("
            " id TEXT PRIMARY KEY,"
            " received TEXT NOT NULL,"
            " time TEXT NOT NULL,"
            " day TEXT NOT NULL,"
            " session TEXT NOT NULL,"
            " player TEXT NOT NULL,"
            " type TEXT NOT NULL,"
            " name TEXT NOT NULL,"
            " level BIGINT,"
            " shots BIGINT,"
            " stars BIGINT,"
            " record TEXT NOT NULL)",
            "CREATE INDEX events_name_level ON events (name, level)",
            "CREATE INDEX events_day ON events (day)",
            "CREATE TABLE feedback ("
            " id TEXT PRIMARY KEY,"
            " received TEXT NOT NULL,"
            " message TEXT NOT NULL,"
            " mail TEXT NOT NULL,"
            " fields TEXT NOT NULL)",
            "CREATE INDEX feedback_received ON feedback (received)",
        },
        {
            // Ad outcomes get columns of their own, so that they are counted by kind.
            "ALTER TABLE events ADD COLUMN ad_kind TEXT",
            "ALTER TABLE events ADD COLUMN ad_outcome TEXT",
            "CREATE INDEX events_ad ON events (ad_kind, ad_outcome)",
        },
    };
    return all;
}

bool isPostgresAddress(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

}  // namespace

std::unique_ptr<EventStore> EventStore::open(const std::string& database,
                                             const std::filesystem::path& dataDir, std::string* error) {
    std::unique_ptr<EventStore> store;
    // The address decides the backend: a PostgreSQL prefix connects there, an empty one means
    // SQLite in the data folder. Any other text is refused, so that a mistyped address does not
    // quietly start an empty SQLite file.
    if (isPostgresAddress(database)) {
        store = PostgresEventStore::connect(database, error);
    } else if (!database.empty()) {
        if (error) *error = "a database address starts with postgresql:// (SQLite lives in the data folder)";
        return nullptr;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        store = SqliteEventStore::openFile(dataDir / "studio.sqlite", error);
    }
    if (!store) return nullptr;
    // On failure the unique_ptr closes the store on the way out, so a caller does not get one
    // whose schema is behind.
    if (!store->migrate(error)) return nullptr;
    return store;
}

int EventStore::schemaVersion(std::string* error) {
    // Stays at -1 when a statement fails, which migrate() takes as its signal to stop.
    int version = -1;
    transact(
        [&](SqlConnection& c) {
            std::vector<SqlRow> rows;
            // Asking for the version also creates its table, so migrate() must call this before
            // its own query on schema_version.
            if (!c.exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)", {}, nullptr,
                        error) ||
                !c.query("SELECT MAX(version) FROM schema_version", {}, rows, error))
                return false;
            // MAX over an empty table gives one row holding NULL, which is read as version 0.
            version = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
            return true;
        },
        error);
    return version;
}

bool EventStore::migrate(std::string* error, int target) {
    const auto& all = migrations();
    // A target beyond the list is cut to its length, which keeps the index into `all` in range. A
    // target below the present version changes nothing, as the loop does not run; there is no way
    // down.
    if (target > static_cast<int>(all.size())) target = static_cast<int>(all.size());
    int version = schemaVersion(error);
    if (version < 0) return false;
    // Refuses a database that a newer server has migrated, for example version 3 where this list
    // ends at 2, since this code does not know what that schema looks like.
    if (version > static_cast<int>(all.size())) {
        if (error)
            *error = "the database's schema (version " + std::to_string(version) +
                     ") is newer than this server's (" + std::to_string(all.size()) + ")";
        return false;
    }
    // One step for each version: from 0 with target 2, the first turn runs all[0] and records 1,
    // the second runs all[1] and records 2. A failure in the second leaves the first committed,
    // and the next start goes on from there.
    for (; version < target; ++version) {
        const int next = version + 1;
        const bool ok = transact(
            [&](SqlConnection& c) {
                // Another server may have migrated meanwhile: look again inside the transaction.
                std::vector<SqlRow> rows;
                if (!c.query("SELECT MAX(version) FROM schema_version", {}, rows, error)) return false;
                const int now = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
                // The other server has done this step, so the transaction ends with nothing
                // changed and the loop moves on to the next version.
                if (now >= next) return true;
                for (const std::string& sql : all[static_cast<std::size_t>(version)])
                    if (!c.exec(sql, {}, nullptr, error)) return false;
                // Adds a row and leaves the earlier ones, which is why the version is read with
                // MAX. It shares the transaction with the schema statements, so the recorded
                // version and the tables change together or not at all.
                return c.exec("INSERT INTO schema_version (version) VALUES (?)", {SqlValue(next)}, nullptr,
                              error);
            },
            error);
        if (!ok) {
            if (error) *error = "migration to schema version " + std::to_string(next) + " failed: " + *error;
            return false;
        }
    }
    return true;
}

bool EventStore::insertEvents(SqlConnection& c, const std::vector<EventRow>& events,
                              const std::string& received, std::size_t& fresh, std::string* error) {
    // Counts from zero on each call. With "b" already stored, a batch of a, b, a gives 1: the
    // first "a" changes one row, while "b" and the second "a" meet the conflict clause and change
    // none.
    fresh = 0;
    for (const EventRow& e : events) {
        std::int64_t changed = 0;
        // The values must stand in the order of the column list. Absent optionals are bound as
        // NULL, not 0, and the console's queries leave such rows out with IS NOT NULL.
        if (!c.exec("INSERT INTO events (id, received, time, day, session, player, type, name, level,"
                    " shots, stars, ad_kind, ad_outcome, record)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING",
                    {e.id, received, e.time, e.day, e.session, e.player, e.type, e.name,
                     SqlValue::from(e.level), SqlValue::from(e.shots), SqlValue::from(e.stars),
                     SqlValue::from(e.adKind), SqlValue::from(e.adOutcome), e.record},
                    &changed, error))
            return false;
        fresh += static_cast<std::size_t>(changed);
    }
    return true;
}

IngestResult EventStore::addEvents(const std::vector<EventRow>& events, const std::string& received) {
    IngestResult result;
    std::size_t fresh = 0;
    result.ok =
        transact([&](SqlConnection& c) { return insertEvents(c, events, received, fresh, &result.error); },
                 &result.error);
    // Copied only on success: insertEvents may have counted some rows before a failure whose
    // rollback removed them, so a failed batch reports 0.
    if (result.ok) result.fresh = fresh;
    return result;
}

bool EventStore::addFeedback(const FeedbackRow& row, bool* fresh, std::string* error) {
    std::int64_t changed = 0;
    const bool ok = transact(
        [&](SqlConnection& c) {
            return c.exec(
                "INSERT INTO feedback (id, received, message, mail, fields) VALUES (?, ?, ?, ?, ?)"
                " ON CONFLICT (id) DO NOTHING",
                {row.id, row.received, row.message, row.mail, row.fields}, &changed, error);
        },
        error);
    // A repeated id is still a success: the method returns true and `fresh` is false. A failure
    // also gives false here, so the return value must be looked at first.
    if (fresh) *fresh = ok && changed > 0;
    return ok;
}

bool EventStore::query(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>& rows,
                       std::string* error) {
    // Emptied before the transaction starts, so a failed query does not leave the rows of an
    // earlier one for the caller to read.
    rows.clear();
    return transact([&](SqlConnection& c) { return c.query(sql, params, rows, error); }, error);
}

std::int64_t EventStore::countEvents(std::string* error) {
    std::vector<SqlRow> rows;
    // -1 stands for a count that could not be read, so that it differs from the 0 of an empty
    // table.
    if (!query("SELECT COUNT(*) FROM events", {}, rows, error) || rows.empty() || !rows[0][0]) return -1;
    return std::stoll(*rows[0][0]);
}

}  // namespace studio
