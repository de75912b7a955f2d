/*
 * Puts load on a running server and afterwards checks that what it acknowledged is in the store.
 * `run` starts client threads that post batches of made-up events until a shared deadline, then
 * sorts the latencies they gathered. With an id file set, the ids of acknowledged batches are
 * appended to it, one per line. `verify` reads such a file back and counts how many of its ids the
 * events table holds.
 */
#include "LoadRun.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/core/RandomId.h"
#include "engine/core/TimeText.h"

namespace studio {

using nlohmann::json;

LoadRun::Result LoadRun::run(const LoadOptions& options) {
    Result result;
    std::mutex mutex;  // the latencies, the id file and the counts
    std::vector<double> latencies;
    std::ofstream ids;
    // Opened for appending, so ids from earlier runs stay in the file and are verified along with
    // the new ones.
    if (!options.acknowledgedIds.empty()) ids.open(options.acknowledgedIds, std::ios::app);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
    auto client = [&] {
        httplib::Client c(options.url);
        c.set_connection_timeout(std::chrono::seconds(5));
        c.set_read_timeout(std::chrono::seconds(30));
        const std::string session = engine::randomUuid();
        // The deadline is looked at only between batches: a post under way when it passes is still
        // finished and counted, so a run can last longer than `seconds`.
        while (std::chrono::steady_clock::now() < end) {
            json events = json::array();
            std::vector<std::string> batchIds;
            for (int i = 0; i < options.eventsPerBatch; ++i) {
                batchIds.push_back(engine::randomUuid());
                events.push_back({{"id", batchIds.back()},
                                  {"time", engine::formatIso8601Utc(engine::WallClock::now(), true)},
                                  {"session", session},
                                  {"type", "event"},
                                  {"name", "Level Started"},
                                  {"parameters", {{"Action", std::to_string(1 + i % 60)}}}});
            }
            const std::string body = json({{"sdk", "load"}, {"events", std::move(events)}}).dump();
            // The body is already built, so the time covers only the post and its reply.
            const auto t0 = std::chrono::steady_clock::now();
            auto r = c.Post("/analytics/batch", {{"X-Api-Key", options.apiKey}}, body, "application/json");
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // -1 means no usable acknowledgement; a 200 whose body is not JSON or lacks the number
            // counts as a failed batch, while an acknowledged 0 does not.
            std::int64_t acked = -1;
            if (r && r->status == 200) {
                const json reply = json::parse(r->body, nullptr, false);
                if (reply.is_object() && reply.contains("acknowledged") && reply["acknowledged"].is_number())
                    acked = reply["acknowledged"].get<std::int64_t>();
            }
            std::lock_guard lock(mutex);
            ++result.batches;
            result.posted += options.eventsPerBatch;
            if (acked >= 0) {
                latencies.push_back(ms);
                result.acknowledged += acked;
                if (ids.is_open()) {
                    for (const auto& id : batchIds) ids << id << '\n';
                    // Flushed per batch, so the ids noted so far outlast this process if it is
                    // killed.
                    ids.flush();
                }
            } else {
                ++result.failedBatches;
                if (!r) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server is away
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(1, options.clients); ++i) threads.emplace_back(client);
    // The threads use this function's locals by reference, so all must end before the results are
    // read without the lock.
    for (auto& t : threads) t.join();
    std::sort(latencies.begin(), latencies.end());
    // Picks the sample at index q * n, rounded down, from the sorted list. With 10 samples p50 is
    // index 5, the sixth smallest, and p99 is index 9, the largest.
    auto at = [&](double q) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1,
                                  static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    result.p50Ms = at(0.50);
    result.p99Ms = at(0.99);
    result.maxMs = latencies.empty() ? 0 : latencies.back();
    return result;
}

// Returns the ids found and the distinct ids wanted; a found count of -1 means a query failed.
std::pair<std::int64_t, std::int64_t> LoadRun::verify(EventStore& store, const std::filesystem::path& file,
                                                      std::string* error) {
    std::ifstream in(file);
    // A set, since a repeated id matches its row only once and would otherwise look missing.
    std::set<std::string> wanted;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) wanted.insert(line);
    std::int64_t found = 0;
    std::vector<std::string> chunk;
    // Counts the current chunk's ids in one query and empties it for the next; an empty chunk
    // succeeds without a query.
    auto check = [&]() {
        if (chunk.empty()) return true;
        std::string sql = "SELECT COUNT(*) FROM events WHERE id IN (";
        std::vector<SqlValue> params;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            sql += i ? ", ?" : "?";
            params.emplace_back(chunk[i]);
        }
        sql += ")";
        std::vector<SqlRow> rows;
        if (!store.query(sql, params, rows, error) || rows.empty() || !rows[0][0]) return false;
        found += std::stoll(*rows[0][0]);
        chunk.clear();
        return true;
    };
    for (const auto& id : wanted) {
        chunk.push_back(id);
        // Full chunks are queried here and the remainder after the loop: 1200 ids make queries of
        // 500, 500 and 200, which bounds the parameters per statement.
        if (chunk.size() == 500 && !check()) return {-1, static_cast<std::int64_t>(wanted.size())};
    }
    if (!check()) return {-1, static_cast<std::int64_t>(wanted.size())};
    return {found, static_cast<std::int64_t>(wanted.size())};
}

}  // namespace studio
