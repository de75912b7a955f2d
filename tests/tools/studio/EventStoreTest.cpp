// The store on both backends: idempotent batches, one transaction per batch, migrations, bound
// parameters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "BatchReader.h"
#include "Console.h"
#include "Databases.h"
#include "support/TestEngine.h"

namespace {

using studio::EventRow;
using studio::EventStore;

// A complete row whose shots, stars and ad fields stay empty. `day` repeats the date of `time`, so
// the two must be changed together.
EventRow event(const std::string& id, const std::string& name = "Level Started", std::int64_t level = 1) {
    EventRow e;
    e.id = id;
    e.time = "2027-01-02T10:00:00.000Z";
    e.day = "2027-01-02";
    e.session = "s1";
    e.player = "p1";
    e.type = "event";
    e.name = name;
    e.level = level;
    e.record = nlohmann::json({{"id", id}, {"name", name}}).dump();
    return e;
}

class EventStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why;
        store_ = studio_tests::freshStore(GetParam(), dir_.path(), &why);
        // Skips when PostgreSQL is not installed. Another reason, or a failure with SQLite,
        // reaches the assertion and fails.
        if (!store_ && GetParam() == "postgresql" && why.find("no PostgreSQL") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_TRUE(store_) << why;
    }
    testing_support::TempDir dir_;
    std::unique_ptr<EventStore> store_;
};

TEST_P(EventStoreTest, ABatchPostedTwiceStoresEachEventOnce) {
    const std::vector<EventRow> batch = {event("a"), event("b"), event("c")};
    auto first = store_->addEvents(batch, "2027-01-02T10:00:01.000Z");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.fresh, 3u);
    // The second post overlaps the first (the client never saw the answer) and brings one more.
    auto second =
        store_->addEvents({event("b"), event("c"), event("d"), event("d")}, "2027-01-02T10:00:02.000Z");
    ASSERT_TRUE(second.ok) << second.error;
    // Of the four rows, b and c are already stored and d comes twice in the same batch, so one is
    // new. Repeats must be caught within a batch as well as between batches.
    EXPECT_EQ(second.fresh, 1u);
    EXPECT_EQ(store_->countEvents(), 4);
}

TEST_P(EventStoreTest, AFailingBatchLeavesNothingBehind) {
    std::string error;
    // The first insert succeeds inside the transaction, the second statement fails: both go.
    const bool ok = store_->transact(
        [&](studio::SqlConnection& c) {
            EventRow e = event("kept?");
            std::int64_t n = 0;
            // Written as plain SQL because addEvents offers no way to put a failing statement into
            // the same transaction.
            if (!c.exec("INSERT INTO events (id, received, time, day, session, player, type, name, record)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {e.id, "r", e.time, e.day, e.session, e.player, e.type, e.name, e.record}, &n,
                        &error))
                return false;
            // The row really was inserted at this point, so the count of 0 at the end comes from
            // the rollback and not from an insert that did nothing.
            EXPECT_EQ(n, 1);
            return c.exec("INSERT INTO no_such_table VALUES (?)", {1}, nullptr, &error);
        },
        &error);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store_->countEvents(), 0);
}

TEST_P(EventStoreTest, TextThatTheDatabaseCannotHoldAsIsStillStores) {
    // JSON may carry a NUL character (\u0000), which PostgreSQL text refuses: a batch holding one
    // must not be refused for ever (the SDK would send it again and again).
    const std::string body =
        R"({"events": [{"id": "n1", "session": "s\u0000", "type": "event", "name": "Level\u0000 Started",)"
        R"( "parameters": {"Action": "3"}}, {"id": "n2", "session": "s", "type": "event", "name": "Ok"}]})";
    const auto batch = studio::BatchReader::read(body, "2027-01-02");
    ASSERT_TRUE(batch.ok);
    ASSERT_EQ(batch.events.size(), 2u);
    const auto r = store_->addEvents(batch.events, "2027-01-02T10:00:00.000Z");
    EXPECT_TRUE(r.ok) << r.error;
    // Both events must be there: the one with the NUL characters is neither dropped nor allowed to
    // hold back its neighbour.
    EXPECT_EQ(store_->countEvents(), 2);
}

TEST_P(EventStoreTest, FeedbackSearchTakesItsTextLiterally) {
    const std::vector<std::pair<std::string, std::string>> posts = {
        {"f1", "Level 100% too hard"},
        {"f2", "Level 1000 is fine"},
        {"f3", "it's_great'; DROP TABLE feedback; --"},
        {"f4", "Ünïcode and <script>alert(1)</script>"}};
    for (std::size_t i = 0; i < posts.size(); ++i) {
        // The received times are one second apart, from 10:00:00 for f1 to 10:00:03 for f4, which
        // fixes the newest-first order expected below. The mail address is the same in all four.
        studio::FeedbackRow row{posts[i].first, "2027-01-02T10:00:0" + std::to_string(i) + ".000Z",
                                posts[i].second, "m@example.org", "{}"};
        bool fresh = false;
        std::string error;
        ASSERT_TRUE(store_->addFeedback(row, &fresh, &error)) << error;
        EXPECT_TRUE(fresh);
    }
    bool fresh = true;
    std::string error;
    // `fresh` starts as true, so the check shows that the call itself set it to false. A repeated
    // id is no error: the call still succeeds.
    ASSERT_TRUE(store_->addFeedback({"f1", "later", "again", "", "{}"}, &fresh, &error));
    EXPECT_FALSE(fresh) << "the same post id is kept once";

    studio::Console console(*store_, "t", "/nonexistent");
    // Two searches hold SQL wildcards. As a pattern, `100%` would also find f2, and `t_s` would
    // find the `t's` in f3. The others cover a quote, letter case, markup and a match in the mail
    // address instead of the message.
    const struct {
        std::string search;
        std::vector<std::string> ids;  // newest first
    } cases[] = {
        {"", {"f4", "f3", "f2", "f1"}},
        {"100%", {"f1"}},
        {"t_s", {}},
        {"t's_great'; drop", {"f3"}},
        {"LEVEL", {"f2", "f1"}},
        {"<script>", {"f4"}},
        {"m@example", {"f4", "f3", "f2", "f1"}},
    };
    for (const auto& c : cases) {
        const auto found = console.feedback(c.search, 50, &error);
        ASSERT_TRUE(found.is_array()) << error;
        std::vector<std::string> ids;
        for (const auto& f : found) ids.push_back(f["id"]);
        EXPECT_EQ(ids, c.ids) << "search " << c.search;
    }
    EXPECT_EQ(console.feedback("", 2, &error).size(), 2u) << "the limit is kept";
}

INSTANTIATE_TEST_SUITE_P(Backends, EventStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// Has no set-up of its own: the test needs a store at schema version 1, while EventStoreTest
// prepares one at the current version.
class MigrationTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MigrationTest, AnOlderDatabaseIsBroughtUpToDateWithItsRows) {
    testing_support::TempDir dir;
    std::string why;
    auto store = studio_tests::freshStore(GetParam(), dir.path(), &why, 1);
    if (!store && GetParam() == "postgresql" && why.find("no PostgreSQL") != std::string::npos)
        GTEST_SKIP() << why;
    ASSERT_TRUE(store) << why;
    EXPECT_EQ(store->schemaVersion(), 1);
    std::string error;
    // A row as the first schema held it (no ad columns).
    ASSERT_TRUE(store->transact(
        [&](studio::SqlConnection& c) {
            // Written as SQL with the columns of version 1, since this database has no ad columns
            // yet.
            return c.exec(
                "INSERT INTO events (id, received, time, day, session, player, type, name, record)"
                " VALUES ('old', 'r', 't', '2026-12-01', 's', 'p', 'event', 'Level Started', '{}')",
                {}, nullptr, &error);
        },
        &error))
        << error;
    // Called without a version, so it goes up to the current one.
    ASSERT_TRUE(store->migrate(&error)) << error;
    EXPECT_EQ(store->schemaVersion(), EventStore::kSchemaVersion);
    ASSERT_TRUE(store->migrate(&error)) << "migrating an up-to-date database changes nothing: " << error;
    std::vector<studio::SqlRow> rows;
    ASSERT_TRUE(store->query("SELECT id, ad_kind FROM events", {}, rows, &error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "old");
    // The column now exists, and the old row has no value in it.
    EXPECT_FALSE(rows[0][1].has_value());

    // A database written by a newer server is left alone.
    ASSERT_TRUE(store->transact(
        [&](studio::SqlConnection& c) {
            // Adds a version five above the one this program knows, as a later server would leave
            // it. migrate must then refuse and name the reason instead of changing the database.
            return c.exec("INSERT INTO schema_version (version) VALUES (?)", {EventStore::kSchemaVersion + 5},
                          nullptr, &error);
        },
        &error));
    EXPECT_FALSE(store->migrate(&error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Backends, MigrationTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
