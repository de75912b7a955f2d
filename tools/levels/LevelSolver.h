#pragma once
// Finds how to pot the coin of a level as a person plays it: a shot is a drag and the moment it
// leaves. A grid of drags (direction x strength x start time) is played on the level's fast board
// (one-shot plays) and the real game (longer ones), refined around the hits; the best one-shot
// solution is the one whose neighbourhood (direction, strength and start time) pots most often. The
// start times span one whole cycle of the level's moving bars; a level without them has no timing
// and its shots leave at once. A level without one gets short sequences:
// the first shots that leave the coin nearest the pocket, each followed by a second grid, then a third. A
// solution is returned only once the full game pots it.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/levels/TrialPool.h"

namespace tessaro::levels {

/// A shot's aim in world units: the drag's direction in degrees (counter-clockwise from +x; the
/// push goes the other way) and its length, and the frames of game time from the level's load (the
/// first shot) or the turn before (a later one) to the drag's first frame.
struct Aim {
    float degrees = 0, length = 0;
    int waitFrames = 0;
};

struct LevelSolution {
    int level = 0;
    std::vector<Drag> shots;  // empty: none found
    std::vector<Aim> aims;    // one per shot, with its wait
    /// The best one-shot solution's share of shots within +-1 degree, +-3 % strength and (on a
    /// level with moving bars) +-0.15 s of its start that pot; nullopt for levels without a
    /// one-shot solution.
    std::optional<float> forgiveness;
    long long plays = 0;  // games played to find it
    std::string error;    // the level could not be played
};

struct SolverOptions {
    int maxShots = 3;
    float angleStep = 1.5f;                                    // degrees between the coarse grid's directions
    std::vector<float> strengths = {0.3f, 0.55f, 0.8f, 1.0f};  // of the longest drag
};

class LevelSolver {
  public:
    LevelSolver(TrialPool& pool, SolverOptions options) : pool_(pool), options_(std::move(options)) {}
    LevelSolution solve(int level, std::ostream* progress = nullptr);
    void setMaxShots(int shots) { options_.maxShots = shots; }

    /// The drag of an aim on a screen of `pixelsPerUnit`.
    static Drag dragOf(Aim aim, float pixelsPerUnit);
    /// The longest drag in a direction that still changes the push (each axis is clamped at 3).
    static float longestDrag(float degrees);
    /// The shots within +-1 degree, +-3 % strength and, when `timed`, +-0.15 s of `aim`: a 5 x 5
    /// grid (x 5 start times when timed).
    static std::vector<Aim> neighbourhood(Aim aim, bool timed);
    /// The frames between the start times of the forgiveness grid's `k`-th row from its middle.
    static int timingOffset(int k);
    /// The start times the coarse search tries on a board whose bars come back every
    /// `cycleFrames` frames: just 0 without bars, otherwise every quarter second over one whole
    /// cycle, from half a second on (time to look at the board, and room for a start earlier).
    static std::vector<int> startFrames(int cycleFrames);

  private:
    /// The search itself; solve() confirms its result on the full game.
    LevelSolution search(int level, std::ostream* progress);

    TrialPool& pool_;
    SolverOptions options_;
};

}  // namespace tessaro::levels
