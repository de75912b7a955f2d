#pragma once
// Plays many levels' shot lists side by side: each batch is shared out among worker processes,
// each with games of its own (the game's class-level values are one per process, so worlds in
// parallel need processes, not threads). Results come back in the order of the plays.
//
// A worker opens each level once in a full game. A play of one shot then runs on that board's
// FastBoard copy (no fork, no scene); longer plays, and every play when the full game is asked
// for, run in a child forked from the opened game.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "tools/levels/FastBoard.h"
#include "tools/levels/PlayTrial.h"

namespace tessaro::levels {

struct Play {
    int level = 0;
    std::vector<Drag> shots;
    int waitFrames = 0;  // frames between the level's opening and the first drag
};

class TrialPool {
  public:
    /// `workers` processes at a time (at least 1); `assetsDir` empty: the game's own assets.
    TrialPool(int workers, std::filesystem::path assetsDir);
    ~TrialPool();
    TrialPool(const TrialPool&) = delete;
    TrialPool& operator=(const TrialPool&) = delete;

    /// Plays every entry; a worker that dies leaves Outcome::Failed results for its share. With
    /// `fullGame` every play runs through the full game, never the fast board.
    std::vector<TrialResult> run(const std::vector<Play>& plays, bool fullGame = false);
    /// The fast board of `level` that the pool's one-level batches share (opened here once);
    /// nullptr when the level cannot be opened or copied.
    const FastBoard* board(int level);
    /// Whether one-shot plays may use the fast board (default: yes).
    void setFast(bool on) { fast_ = on; }
    /// Whether fast-board plays start from the boards kept before earlier releases (default: yes;
    /// off, each plays its wait from the load, as a before-and-after measure of the same plays).
    void setKeepBoards(bool on) {
        keepBoards_ = on;
        if (shared_) shared_->setKeepBoards(on);
    }
    /// Shots released in all plays so far, and the seconds spent playing them.
    long long shotsPlayed() const { return shots_; }
    double secondsPlaying() const { return seconds_; }

  private:
    int workers_;
    std::filesystem::path assetsDir_, scratch_;
    long long shots_ = 0;
    double seconds_ = 0;
    bool fast_ = true;
    bool keepBoards_ = true;
    // The level whose board the workers share, and the opened game it was copied from.
    int sharedLevel_ = 0;
    std::unique_ptr<PlayTrial> sharedGame_;
    std::optional<FastBoard> shared_;
};

}  // namespace tessaro::levels
