#pragma once
// Plays many levels' shot lists side by side: each batch is shared out among worker processes,
// each with games of its own (the game's class-level values are one per process, so worlds in
// parallel need processes, not threads). Results come back in the order of the plays.

#include <filesystem>
#include <vector>

#include "tools/levels/PlayTrial.h"

namespace tessaro::levels {

struct Play {
    int level = 0;
    std::vector<Drag> shots;
};

class TrialPool {
  public:
    /// `workers` processes at a time (at least 1); `assetsDir` empty: the game's own assets.
    TrialPool(int workers, std::filesystem::path assetsDir);
    ~TrialPool();
    TrialPool(const TrialPool&) = delete;
    TrialPool& operator=(const TrialPool&) = delete;

    /// Plays every entry; a worker that dies leaves Outcome::Failed results for its share.
    std::vector<TrialResult> run(const std::vector<Play>& plays);
    /// Shots released in all plays so far, and the seconds spent playing them.
    long long shotsPlayed() const { return shots_; }
    double secondsPlaying() const { return seconds_; }

  private:
    int workers_;
    std::filesystem::path assetsDir_, scratch_;
    long long shots_ = 0;
    double seconds_ = 0;
};

}  // namespace tessaro::levels
