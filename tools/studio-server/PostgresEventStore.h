#pragma once
// PostgresEventStore: the EventStore on a PostgreSQL server (libpq). A small pool of connections
// serves the worker threads; each transaction takes one for its whole length. Statements are
// written with `?` placeholders like SQLite's and numbered ($1, $2, ...) here; every value goes
// as a bound parameter, never into the text.

#include <libpq-fe.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventStore.h"

namespace studio {

class PostgresEventStore : public EventStore {
  public:
    static constexpr std::size_t kPoolSize = 8;

    /// Connects once to check the address; nothing, with the reason, when it fails.
    static std::unique_ptr<PostgresEventStore> connect(const std::string& address, std::string* error);

    std::string backend() const override { return "postgresql"; }
    bool transact(const std::function<bool(SqlConnection&)>& work, std::string* error) override;

    /// `?` placeholders outside quotes numbered as $1, $2, ...
    static std::string numberPlaceholders(const std::string& sql);

  private:
    struct Finish {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    using Conn = std::unique_ptr<PGconn, Finish>;
    class Connection;

    explicit PostgresEventStore(std::string address) : address_(std::move(address)) {}
    Conn take(std::string* error);
    void give(Conn c);

    std::string address_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<Conn> idle_;
    std::size_t open_ = 0;  // connections made, idle or in use
};

}  // namespace studio
