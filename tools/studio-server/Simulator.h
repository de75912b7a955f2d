#pragma once
// Simulator: players of different skill playing the real levels, posting their analytics batches
// (and now and then a feedback post) to a studio server through the same endpoints as the game.
// A level's difficulty comes from the solver's figures in solutions.json: a low forgiveness or a
// narrow timing window lowers the chance that a shot pots the coin, and a weak player loses more
// of it. Each player draws from a random stream of their own made from the seed, so one seed
// always makes the same events with the same ids (a second run stores nothing new).

#include <cstdint>
#include <filesystem>
#include <string>

namespace studio {

struct SimulatorOptions {
    std::string url;  // the server's origin, http://127.0.0.1:N
    int players = 100;
    int days = 7;
    std::uint64_t seed = 1;
    std::filesystem::path solutions;
    std::string firstDay;  // YYYY-MM-DD; empty: so that the last day is today (UTC)
    std::string apiKey = "SIMULATEDPLAYERS0001";
    int clients = 8;  // batches posted at once
};

class Simulator {
  public:
    struct Result {
        bool ok = false;
        std::int64_t acknowledged = 0;  // events the server said it stored
        std::int64_t generated = 0;
        std::int64_t batches = 0;
        std::int64_t failedBatches = 0;  // not acknowledged even after the retries
        std::int64_t feedback = 0;
        std::string error;
    };

    explicit Simulator(SimulatorOptions options) : options_(std::move(options)) {}
    Result run();

  private:
    SimulatorOptions options_;
};

}  // namespace studio
