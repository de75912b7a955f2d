// Web request figures: 100 concurrent GETs of 100 KB from a local server, driven by the frame loop
// (frames per second kept while they run, and the total time); the per-frame cost of the request
// pump when nothing is running.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/web/Web.h"

namespace {

namespace fs = std::filesystem;

using bench_support::BenchDir;
using bench_support::quietOptions;

/// cpp-httplib listens with a backlog of 5; a real server takes a burst of connections.
struct BurstServer : httplib::Server {
    void widenBacklog() { ::listen(svr_sock_, 512); }
};

void BM_HundredConcurrentGets(benchmark::State& state) {
    const std::string body(100 * 1024, 'w');
    BurstServer server;
    // A worker per connection, as a real server has: none waits for another's kept-alive client.
    server.new_task_queue = [] { return new httplib::ThreadPool(110); };
    server.Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    server.widenBacklog();
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/blob";

    BenchDir dir{"web"};
    engine::Engine e(quietOptions(dir.path));
    engine::Web& web = e.require<engine::Web>();
    long long frames = 0;
    double seconds = 0;
    bool allOk = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<engine::WebRequestPtr> requests;
        for (int i = 0; i < 100; ++i) requests.push_back(web.get(url));
        const auto deadline = start + std::chrono::seconds(30);
        while (web.activeCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            e.frame();
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& r : requests) allOk = allOk && r->succeeded() && r->bytes().size() == body.size();
    }
    if (!allOk) state.SkipWithError("some requests failed");
    state.counters["frames_per_second"] = frames / seconds;
    state.counters["frames_per_batch"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 *
                            static_cast<int64_t>(body.size()));
    server.stop();
    serving.join();
}
BENCHMARK(BM_HundredConcurrentGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdlePump(benchmark::State& state) {
    BenchDir dir{"web"};
    engine::Engine e(quietOptions(dir.path));
    engine::Web& web = e.require<engine::Web>();
    for (auto _ : state) web.pump();
}
BENCHMARK(BM_IdlePump);

}  // namespace

BENCHMARK_MAIN();
