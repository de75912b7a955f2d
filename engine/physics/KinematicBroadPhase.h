#pragma once
// KinematicBroadPhase: the candidate pairs for the touches Box2D does not look for itself, those
// between shapes of two non-dynamic bodies of which at least one is kinematic. Like Box2D's own
// broad phase, it keeps every such shape in a tree under fattened bounds and keeps its pairs from
// step to step: a kinematic shape that stays within its fattened bounds is not looked up again, so
// a step costs in proportion to the moving shapes and their neighbours, not to all pairs. Anything
// else that changes shapes (made, removed, switched, a static body moved) calls invalidate(), and
// the next update() takes the whole world afresh. Main thread only.

#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class b2Body;
class b2BroadPhase;
class b2Fixture;
class b2World;

namespace engine {

class KinematicBroadPhase {
  public:
    /// A pair of fixtures, the lower address first.
    using Pair = std::pair<b2Fixture*, b2Fixture*>;

    KinematicBroadPhase();
    ~KinematicBroadPhase();
    KinematicBroadPhase(const KinematicBroadPhase&) = delete;
    KinematicBroadPhase& operator=(const KinematicBroadPhase&) = delete;

    /// Shapes were made, removed or switched, or a static body moved: start afresh next time.
    void invalidate() { stale_ = true; }

    /// Brings the bounds up to the bodies' poses now and returns every pair whose fattened bounds
    /// overlap (a superset of the pairs that touch), in no particular order.
    const std::vector<Pair>& update(b2World& world);

    /// Called by the tree for each new overlap of fattened bounds.
    void AddPair(void* a, void* b);

  private:
    /// A shape in the tree (the tree's user data points here).
    struct Shape {
        b2Fixture* fixture = nullptr;
        int proxy = -1;
        float centerX = 0, centerY = 0;  // of its bounds when last moved
    };
    struct PairHash {
        size_t operator()(const Pair& p) const noexcept;
    };
    void rebuild(b2World& world);

    std::unique_ptr<b2BroadPhase> tree_;
    std::deque<Shape> shapes_;                  // stable addresses for the tree's user data
    std::vector<Shape*> moving_;                // the shapes of kinematic bodies
    std::vector<Pair> pairs_;                   // fattened bounds overlapping
    std::vector<std::pair<int, int>> proxies_;  // the proxies of each of pairs_
    std::unordered_set<Pair, PairHash> known_;  // pairs_ as a set
    bool stale_ = true;
};

}  // namespace engine
