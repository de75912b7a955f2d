/*
 * Hands each test an empty store of its own on either backend. A SQLite store is a file in the
 * caller's folder, while a PostgreSQL store is a new database on one server shared by the whole
 * test program. That server starts with the first request for an address, and its result, good or
 * bad, is kept for later requests. Failures travel back as an empty address or a null store with
 * the reason in `why`.
 */
#include "Databases.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>

#include "PostgresEventStore.h"
#include "SqliteEventStore.h"
#include "support/ProgramRun.h"

namespace studio_tests {

namespace {

const std::string kScript = std::string(TESSARO_SOURCE_DIR) + "/scripts/postgres-local";

/// The test program's PostgreSQL server: started on first use, stopped when the program ends.
class PostgresServer : public ::testing::Environment {
  public:
    static PostgresServer& get() { return *instance; }
    static PostgresServer* instance;

    const std::string& address(std::string* why) {
        // A failed start also counts as done, since the function returns normally. It is not tried
        // again, and later callers get the stored reason.
        std::call_once(started_, [&] {
            // /tmp itself: the postgres user must reach the folder when the tests run as root.
            char name[] = "/tmp/tessaro-pg-XXXXXX";
            if (!mkdtemp(name)) {
                why_ = "cannot make a folder for PostgreSQL";
                return;
            }
            // Set before the start is tried, so TearDown also cleans up after a start that failed.
            dir_ = name;
            setenv("POSTGRES_LOCAL_FAST", "1", 1);  // a test database need not survive the machine
            const auto run = testing_support::runProgram(kScript, {"start", dir_.string()},
                                                         testing_support::Stderr::Merged);
            if (run.code == 4) {
                // The tests look for the words "no PostgreSQL" to decide between skipping and
                // failing, so they must stay in this message.
                why_ = "no PostgreSQL server programs installed (scripts/setup installs them): " + run.out;
            } else if (run.code != 0) {
                why_ = "PostgreSQL did not start: " + run.out;
            } else {
                // The address is the last line of the output: trailing line breaks and spaces go
                // first, then everything up to the last line break left. `a\nb\n` gives `b`.
                address_ = run.out.substr(0, run.out.find_last_not_of("\n ") + 1);
                address_ =
                    address_.substr(address_.rfind('\n') == std::string::npos ? 0 : address_.rfind('\n') + 1);
            }
        });
        if (why) *why = why_;
        return address_;
    }

    void TearDown() override {
        // Empty when no test asked for PostgreSQL, and then there is nothing to stop.
        if (dir_.empty()) return;
        testing_support::runProgram(kScript, {"stop", dir_.string()});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }

  private:
    std::once_flag started_;
    std::filesystem::path dir_;
    std::string address_, why_;
};

// Registered before main runs; GoogleTest owns it and calls TearDown at the program's end.
PostgresServer* PostgresServer::instance =
    static_cast<PostgresServer*>(::testing::AddGlobalTestEnvironment(new PostgresServer));

}  // namespace

std::string freshPostgresDatabase(std::string* why) {
    const std::string server = PostgresServer::get().address(why);
    if (server.empty()) return {};
    static std::atomic<int> counter{0};
    // The process id and the counter give names such as t4711_1. The leading letter is needed, as
    // an unquoted SQL name cannot start with a digit.
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    PGconn* c = PQconnectdb(server.c_str());
    const bool connected = PQstatus(c) == CONNECTION_OK;
    PGresult* r = connected ? PQexec(c, ("CREATE DATABASE " + name).c_str()) : nullptr;
    const bool made = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    if (!made && why) *why = "cannot make a database: " + std::string(PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    if (!made) return {};
    // Swaps the database name after the last slash for the new one and keeps the rest of the
    // address.
    return server.substr(0, server.rfind('/') + 1) + name;
}

std::unique_ptr<studio::EventStore> freshStore(const std::string& backend, const std::filesystem::path& dir,
                                               std::string* why, int schemaVersion) {
    std::unique_ptr<studio::EventStore> store;
    if (backend == "sqlite") {
        store = studio::SqliteEventStore::openFile(dir / "studio.sqlite", why);
    } else {
        const std::string address = freshPostgresDatabase(why);
        if (address.empty()) return nullptr;
        store = studio::PostgresEventStore::connect(address, why);
    }
    // A caller can ask for an older schema version, which is how the migration test gets a
    // database to upgrade.
    if (store && !store->migrate(why, schemaVersion)) return nullptr;
    return store;
}

}  // namespace studio_tests
