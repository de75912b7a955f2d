#pragma once
// Finds how to pot the coin of a level: a grid of drags (direction x strength) played on the
// level's fast board (one-shot plays) and the real game (longer ones), refined around the hits; the best
// one-shot solution is the one whose neighbourhood pots most often. A level without one gets short sequences:
// the first shots that leave the coin nearest the pocket, each followed by a second grid, then a third. A
// solution is returned only once the full game pots it.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/levels/TrialPool.h"

namespace tessaro::levels {

/// A shot's aim in world units: the drag's direction in degrees (counter-clockwise from +x; the
/// push goes the other way) and its length.
struct Aim {
    float degrees = 0, length = 0;
};

struct LevelSolution {
    int level = 0;
    std::vector<Drag> shots;  // empty: none found
    std::vector<Aim> aims;
    /// The best one-shot solution's share of drags within +-1 degree and +-3 % strength that pot;
    /// nullopt for levels without a one-shot solution.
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
    /// The drags within +-1 degree and +-3 % strength of `aim`, on a 5 x 5 grid.
    static std::vector<Aim> neighbourhood(Aim aim);

  private:
    /// The search itself; solve() confirms its result on the full game.
    LevelSolution search(int level, std::ostream* progress);

    TrialPool& pool_;
    SolverOptions options_;
};

}  // namespace tessaro::levels
