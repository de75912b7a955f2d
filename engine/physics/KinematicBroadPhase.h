#pragma once
// KinematicBroadPhase: the candidate pairs for the touches Box2D does not look for itself, those
// between shapes of two non-dynamic bodies of which at least one is kinematic. Every such shape
// sits in the cells of a uniform grid under fattened bounds (reaching ahead along its movement),
// and the pairs whose fattened bounds overlap are kept from step to step: a kinematic shape that
// stays within its fattened bounds is not looked up again, and one that leaves them looks only
// at the few cells it now covers. A step therefore costs in proportion to the moving shapes and
// their neighbours, whatever the number of shapes on the board. Anything else that changes shapes
// (made, removed, switched, a static body moved) calls invalidate(), and the next update() takes
// the whole world afresh. Main thread only.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;

namespace engine {

class KinematicBroadPhase {
  public:
    /// A pair of fixtures, the lower address first.
    using Pair = std::pair<b2Fixture*, b2Fixture*>;

    KinematicBroadPhase() = default;
    KinematicBroadPhase(const KinematicBroadPhase&) = delete;
    KinematicBroadPhase& operator=(const KinematicBroadPhase&) = delete;

    /// Shapes were made, removed or switched, or a static body moved: start afresh next time.
    void invalidate() { stale_ = true; }

    /// Brings the bounds up to the bodies' poses now and returns every pair whose bounds there
    /// overlap (a superset of the pairs that touch), in no particular order.
    const std::vector<Pair>& update(b2World& world);

    /// How many pairs of fattened bounds are kept (the pairs looked at every step).
    std::size_t keptPairs() const { return candidates_.size(); }

  private:
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct CellRange {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
        bool operator==(const CellRange&) const = default;
    };
    struct Shape {
        b2Fixture* fixture = nullptr;
        const b2Body* body = nullptr;
        bool moving = false;             // of a kinematic body
        bool big = false;                // in bigShapes_ instead of the cells
        Box fat;                         // where it is kept
        Box now;                         // its bounds where its body stands now
        float centerX = 0, centerY = 0;  // of `now` at the previous update
        CellRange cells;
        std::uint32_t seen = 0;     // the lookup that last met it
        std::vector<int> partners;  // shapes it is paired with
    };

    void rebuild(b2World& world);
    CellRange cellsOf(const Box& box) const;
    void place(int shape);
    void unplace(int shape);
    /// Pairs the shape with every shape whose fattened bounds overlap its own.
    void lookUp(int shape);
    void pairUp(int a, int b);
    void forgetPartner(int shape, int partner);

    std::vector<Shape> shapes_;
    std::vector<int> moving_;                         // the shapes of kinematic bodies
    std::vector<std::vector<int>> cells_;             // shapes in each cell, row after row
    std::vector<int> bigShapes_;                      // shapes too big for the cells: met by every lookup
    float originX_ = 0, originY_ = 0, cellSize_ = 1;  // the grid; bounds beyond it fall in its edge cells
    int columns_ = 0, rows_ = 0;
    std::vector<std::pair<int, int>> candidates_;  // shapes whose fattened bounds overlap
    std::vector<Pair> pairs_;                      // returned by update()
    std::uint32_t lookup_ = 0;
    bool stale_ = true;
};

}  // namespace engine
