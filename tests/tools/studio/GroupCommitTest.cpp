// SQLite commits batches that arrive together in one transaction: each batch must still be kept
// whole or not at all, and one that fails must fail alone.
#include <gtest/gtest.h>

#include <thread>

#include "SqliteEventStore.h"
#include "support/TestEngine.h"

namespace {

// Rows differ only in id and name, so the name alone decides whether the database takes one.
studio::EventRow row(const std::string& id, const std::string& name) {
    studio::EventRow e;
    e.id = id;
    e.time = "2027-01-02T10:00:00Z";
    e.day = "2027-01-02";
    e.session = e.player = "s";
    e.type = "event";
    e.name = name;
    e.record = "{}";
    return e;
}

TEST(GroupCommitTest, ABatchThatFailsAmongOthersFailsAlone) {
    testing_support::TempDir dir;
    std::string error;
    auto store = studio::SqliteEventStore::openFile(dir.path() / "studio.sqlite", &error);
    ASSERT_TRUE(store && store->migrate(&error)) << error;
    // The database itself refuses one kind of event, half-way through its batch.
    ASSERT_TRUE(store->transact(
        [&](studio::SqlConnection& c) {
            // RAISE(ABORT) undoes only the failing INSERT and leaves the transaction open, so rows
            // the batch inserted earlier vanish only if the store itself rolls them back.
            return c.exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON events WHEN NEW.name = 'poison'"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                {}, nullptr, &error);
        },
        &error))
        << error;
    constexpr int kThreads = 16, kRounds = 20;
    std::vector<std::thread> threads;
    // Each thread changes only its own element, so the counters need no lock; they are read after
    // the joins.
    std::vector<int> failures(kThreads, 0), successes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // The dashes keep ids unique: thread 1 round 11 gives "1-11-", thread 11 round 1
                // gives "11-1-".
                const std::string p = std::to_string(t) + "-" + std::to_string(r) + "-";
                // Thread 3 is refused in rounds 0, 4, 8, 12 and 16, on the middle row of three.
                const bool poisoned = t == 3 && r % 4 == 0;
                std::vector<studio::EventRow> batch = {
                    row(p + "a", "ok"), row(p + "b", poisoned ? "poison" : "ok"), row(p + "c", "ok")};
                const auto result = store->addEvents(batch, "now");
                (result.ok ? successes : failures)[static_cast<std::size_t>(t)]++;
                EXPECT_EQ(result.ok, !poisoned) << p << result.error;
                if (result.ok) {
                    EXPECT_EQ(result.fresh, 3u) << p;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures[3], kRounds / 4);
    // 16 x 20 - 5 = 315 good batches, so 945 rows.
    const std::int64_t good = kThreads * kRounds - kRounds / 4;
    EXPECT_EQ(store->countEvents(), 3 * good)
        << "no row of a failed batch is kept, every row of the others is";
    std::vector<studio::SqlRow> rows;
    // LIKE matches the whole id, so this finds thread 3's refused first batch but not "13-0-a".
    ASSERT_TRUE(store->query("SELECT COUNT(*) FROM events WHERE id LIKE ?", {"3-0-%"}, rows, &error));
    EXPECT_EQ(rows.at(0).at(0), "0");
}

}  // namespace
