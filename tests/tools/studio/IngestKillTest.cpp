// The server killed hard while clients post: what it acknowledged is in the database afterwards.
// A small version of scripts/studio-load's measure (three kills, a second of load each).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LoadRun.h"
#include "SqliteEventStore.h"
#include "StudioProcess.h"
#include "support/TestEngine.h"

namespace {

TEST(IngestKillTest, EveryAcknowledgedEventSurvivesASigkill) {
    testing_support::TempDir dir;
    const auto data = dir.path() / "data";
    const auto ids = dir.path() / "acknowledged.txt";
    std::int64_t acknowledged = 0;
    for (int round = 0; round < 3; ++round) {
        studio_tests::StudioProcess server(dir.path() / std::to_string(round),
                                           {"--data", data.string(), "--console-token", "t"});
        ASSERT_NE(server.port(), 0) << server.output();
        studio::LoadOptions load;
        load.url = server.origin();
        load.clients = 8;
        load.seconds = 1.0;
        load.acknowledgedIds = ids;
        studio::LoadRun::Result result;
        const auto before = std::filesystem::exists(ids) ? std::filesystem::file_size(ids) : 0;
        std::atomic<bool> clientsDone{false};
        std::thread clients([&] {
            result = studio::LoadRun::run(load);
            clientsDone = true;
        });
        // Killed while clients post, once the server has acknowledged a batch of this round (a fixed
        // wait was over before the first answer on a loaded machine), a little later each round.
        while (!clientsDone && (!std::filesystem::exists(ids) || std::filesystem::file_size(ids) == before))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * round));
        server.kill();
        clients.join();
        EXPECT_GT(result.acknowledged, 0)
            << "round " << round << ": nothing was acknowledged before the kill";
        acknowledged += result.acknowledged;
    }
    std::string error;
    auto store = studio::SqliteEventStore::openFile(data / "studio.sqlite", &error);
    ASSERT_TRUE(store) << error;
    const auto [found, wanted] = studio::LoadRun::verify(*store, ids, &error);
    EXPECT_EQ(wanted, acknowledged);
    EXPECT_EQ(found, wanted) << error;
}

}  // namespace
